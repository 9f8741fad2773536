// DOS text files and names on a real file system: CR and Ctrl-Z on reading, CR LF on writing,
// look-up without regard to case, and saving that never loses the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pc/pc.h"
#include "tests/support/script_run.h"

namespace fs = std::filesystem;
using testing_support::file_exists;
using testing_support::make_temp_dir;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Exercises the DOS text reader, the writer and the name functions on real files in fresh
// temporary folders, comparing raw bytes and, for most writer cases, the folder's listing
// afterwards. A writer goes through open, write and commit, and one destroyed before commit must
// leave the target as it was. Cases that need a file size limit or an unprivileged user run in a
// forked child, which reports by exit status so that the parent makes the assertions.
std::vector<std::string> read_lines(const std::string& path, int size = 80) {
    dos_text_reader r;
    EXPECT_TRUE(r.open(path));
    std::vector<std::string> lines;
    // The size counts the terminating NUL, so 5 gives pieces of at most 4 characters. Each line is
    // copied up to its first NUL, which is why a line holding a\0b comes out as "a".
    std::vector<char> buf(static_cast<std::size_t>(size));
    while (r.gets(buf.data(), size)) lines.emplace_back(buf.data());
    return lines;
}

// Sorted because directory iteration has no fixed order. Hidden names are listed too, so a
// temporary file left behind fails the comparison.
std::vector<std::string> folder_names(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves 5000 bytes over path from a child process whose files may not grow past 1000 bytes,
// so the writes fail part way; the commit has to say so.
void expect_commit_past_size_limit_fails(const std::string& path) {
    // The limit holds for a whole process, and a lowered hard limit cannot be raised again without
    // privilege, so it is set in a child and the test program keeps its own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process; ignored, it lets the write return an error that
        // the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        dos_text_writer w;
        if (!w.open(path)) std::_Exit(2);
        w.write(std::string(5000, 'y'));
        // Exit status 0 means commit reported the failure, 1 that it claimed success, 2 that open
        // failed. _Exit runs no destructors, so whatever clearing up the callers find was done
        // before the writer's destructor could act.
        std::_Exit(w.commit() ? 1 : 0);
    }
    int status = 0;
    // A fatal assertion returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "commit must report the failed write";
}

}  // namespace

TEST(DosTextReader, DropsCarriageReturnsAndStopsAtCtrlZ) {
    struct text_case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Text cut off by Ctrl-Z comes back without a newline ("tw"), and a Ctrl-Z at the very start
    // gives no line at all. The NUL case passes its length, 4, because a plain literal would end
    // at the NUL.
    const std::vector<text_case> cases = {
        {"CR LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"LF only", "one\ntwo", {"one\n", "two"}},
        {"stray CR inside a line", "o\rne\r\r\n", {"one\n"}},
        {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"one\n", "tw"}},
        {"Ctrl-Z first", std::string("\x1A") + "one\n", {}},
        {"empty file", "", {}},
        {"NUL is data", std::string("a\0b\n", 4), {"a"}},
    };
    const std::string dir = make_temp_dir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir + "/t.txt", c.bytes);
        EXPECT_EQ(read_lines(dir + "/t.txt"), c.lines);
    }
}

TEST(DosTextReader, GetsCutsLongLinesIntoPiecesOfSizeLessOne) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/t.txt", std::string(10, 'x') + "\r\nyz\r\n");
    // Ten x with size 5 give 4, 4 and 2 characters; the newline joins the last piece, and the next
    // line starts afresh.
    EXPECT_EQ(read_lines(dir + "/t.txt", 5),
              (std::vector<std::string>{"xxxx", "xxxx", "xx\n", "yz\n"}));
    dos_text_reader r;
    ASSERT_TRUE(r.open(dir + "/t.txt"));
    std::array<char, 8> buf{};
    // Unlike gets, read is judged by the count it returns, so the string is built from 3 bytes and
    // not up to a terminator.
    EXPECT_EQ(r.read(buf.data(), 3), 3);
    EXPECT_EQ(std::string(buf.data(), 3), "xxx");
}

TEST(DosTextReader, RefusesWhatIsNoPlainFile) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    dos_text_reader r;
    EXPECT_FALSE(r.open(dir));            // a folder
    EXPECT_FALSE(r.open(dir + "/fifo"));  // would block for ever
    EXPECT_FALSE(r.open(dir + "/missing"));
    EXPECT_FALSE(r.is_open());
    std::array<char, 8> buf{};
    // A reader whose every open was refused must answer as at the end of a file.
    EXPECT_FALSE(r.gets(buf.data(), 8));
}

TEST(DosTextWriter, WritesCrLfAndReplacesTheFileItFinds) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/club.txt", "old\r\n");
    ::chmod((dir + "/club.txt").c_str(), 0640);
    {
        dos_text_writer w;
        ASSERT_TRUE(w.open(dir + "/CLUB.TXT"));
        w.write("a\nb");
        // The newline that ends "b" arrives in a separate write and still becomes CR LF. The byte
        // B3 has to pass through unconverted.
        w.write("\n\xB3\n");
        EXPECT_TRUE(w.commit());
    }
    EXPECT_EQ(read_file(dir + "/club.txt"), "a\r\nb\r\n\xB3\r\n");
    // The file found is replaced under its own name and keeps its permissions; nothing else is
    // left.
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"club.txt"});
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/club.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DosTextWriter, CreatesANewFileUnderTheNameAsGiven) {
    const std::string dir = make_temp_dir();
    dos_text_writer w;
    ASSERT_TRUE(w.open(dir + "/NEW.TXT"));
    // The 10001 characters become 10002 bytes on disk, since the one LF gains a CR.
    w.write(std::string(10000, 'x') + "\n");  // more than one chunk
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(read_file(dir + "/NEW.TXT"), std::string(10000, 'x') + "\r\n");
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"NEW.TXT"});
}

TEST(DosTextWriter, AnUncommittedWriterLeavesNothing) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/keep.txt", "old\r\n");
    {
        // The block ends the writer's life before the checks, as its destructor is what has to
        // discard the unsaved text.
        dos_text_writer w;
        ASSERT_TRUE(w.open(dir + "/keep.txt"));
        w.write("new\n");
    }
    EXPECT_EQ(read_file(dir + "/keep.txt"), "old\r\n");
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"keep.txt"});
}

TEST(DosTextWriter, RefusesFoldersAndUnwritablePlaces) {
    const std::string dir = make_temp_dir();
    fs::create_directory(dir + "/sub");
    dos_text_writer a, b, c;
    EXPECT_FALSE(a.open(dir + "/sub"));
    EXPECT_FALSE(b.open(dir + "/nowhere/x.txt"));
    // The superuser passes over permission bits, so the folder without write permission proves
    // nothing there.
    if (::geteuid() != 0) {
        ::chmod((dir + "/sub").c_str(), 0500);
        EXPECT_FALSE(c.open(dir + "/sub/x.txt"));
        ::chmod((dir + "/sub").c_str(), 0700);
    }
    EXPECT_FALSE(a.commit());
}

// What an ordinary user may not write is refused at open, as opening the file itself would
// be, although the rename of a temporary file could replace it. Run as an unprivileged user,
// since for the superuser every file is writable.
TEST(DosTextWriter, RefusesAWriteProtectedFileOrFolderLikeOpen) {
    // The folder is opened to everyone because the child may run as another user and must still be
    // able to create new.txt in it.
    const std::string dir = make_temp_dir();
    ::chmod(dir.c_str(), 0777);
    write_file(dir + "/ro.txt", "old\r\n");
    ::chmod((dir + "/ro.txt").c_str(), 0444);
    fs::create_directory(dir + "/locked");
    ::chmod((dir + "/locked").c_str(), 0555);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first: once the user id is given up, the process may no longer have
        // the right to change its group. Status 9 cannot be mistaken for a result, as the fault
        // bits add up to 7 at most.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(9);
        int faults = 0;
        {
            // The inner block is needed because _Exit would skip the writers' destructors and
            // leave their temporary files in the listing checked below.
            dos_text_writer protected_file, in_locked, beside;
            if (protected_file.open(dir + "/RO.TXT")) faults |= 1;
            if (in_locked.open(dir + "/locked/x.txt")) faults |= 2;
            if (!beside.open(dir + "/new.txt")) faults |= 4;  // the folder itself is writable
        }  // uncommitted: their temporary files go
        std::_Exit(faults);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 9) << "cannot become an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 protected file taken, 2 locked folder taken, 4 refused";
    EXPECT_EQ(read_file(dir + "/ro.txt"), "old\r\n");
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"locked", "ro.txt"}));
}

// A full device: the writes fail part way, the old file must survive and no temporary stay.
TEST(DosTextWriter, AFileSizeLimitFailsCommitAndKeepsTheOldFile) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/keep.txt", "old\r\n");
    ASSERT_NO_FATAL_FAILURE(expect_commit_past_size_limit_fails(dir + "/keep.txt"));
    EXPECT_EQ(read_file(dir + "/keep.txt"), "old\r\n");
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"keep.txt"});
}

// A file rewritten in place (it has a second name) that cannot take the new contents: the
// old contents go back into it, and neither the kept copy nor anything else stays.
TEST(DosTextWriter, AFailedRewriteInPlaceRestoresTheOldContents) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/keep.txt", "old\r\n");
    // Both names share one file. A rename would give keep.txt a new file and leave other.txt with
    // the old one, so the contents must be rewritten in place.
    ASSERT_EQ(::link((dir + "/keep.txt").c_str(), (dir + "/other.txt").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(expect_commit_past_size_limit_fails(dir + "/keep.txt"));
    // The limit of 1000 bytes stops the new text but leaves room to put the 5 old bytes back.
    EXPECT_EQ(read_file(dir + "/keep.txt"), "old\r\n");
    EXPECT_EQ(read_file(dir + "/other.txt"), "old\r\n");
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"keep.txt", "other.txt"}));
    fs::remove_all(dir);
}

TEST(DosNames, LookUpIgnoresCaseComponentByComponent) {
    const std::string dir = make_temp_dir();
    fs::create_directories(dir + "/Sub/Deep");
    write_file(dir + "/Sub/Deep/club.txt", "x");
    // Two names that differ only in case need a file system that tells them apart.
    write_file(dir + "/Sub/exact", "x");
    write_file(dir + "/Sub/EXACT", "x");
    EXPECT_EQ(dos_resolve(dir + "/SUB/DEEP/CLUB.TXT"), dir + "/Sub/Deep/club.txt");
    EXPECT_EQ(dos_resolve(dir + "/sub/EXACT"), dir + "/Sub/EXACT");  // exact match first
    // A last component that does not exist keeps its spelling while the folders before it are
    // resolved; with the folder missing too, the path comes back unchanged.
    EXPECT_EQ(dos_resolve(dir + "/SUB/NEW.TXT"), dir + "/Sub/NEW.TXT");
    EXPECT_EQ(dos_resolve(dir + "/NONE/X"), dir + "/NONE/X");
    EXPECT_TRUE(dos_exists(dir + "/sub/deep/Club.Txt"));
    EXPECT_FALSE(dos_exists(dir + "/sub/deep/club.txt2"));
    EXPECT_TRUE(dos_is_directory(dir + "/SUB/DEEP"));
    EXPECT_FALSE(dos_is_directory(dir + "/SUB/DEEP/CLUB.TXT"));
    EXPECT_FALSE(dos_exists(""));

    dos_text_reader r;
    EXPECT_TRUE(r.open(dir + "/SUB/DEEP/CLUB.TXT"));
}

TEST(DosNames, PatternsMatchAsOnDos) {
    struct match_case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" also takes a name without a dot, and "NAME." one without an extension. A question mark
    // needs exactly one character, so "c?ub" refuses "cub", while a star may span dots, as "*.c"
    // does in "a.b.c".
    const std::vector<match_case> cases = {
        {"*.*", "UNTITLED", true},    {"*.*", "club.txt", true},  {"*.TXT", "club.txt", true},
        {"*.txt", "club.chn", false}, {"C?UB.*", "club.x", true}, {"c?ub", "cub", false},
        {"*", "a.b.c", true},         {"*.c", "a.b.c", true},     {"A*B*C", "axxbyyc", true},
        {"A*B*C", "axxbyy", false},   {"NAME.", "name", true},    {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DosNames, FindListsMatchingEntriesSortedWithTheirKind) {
    const std::string dir = make_temp_dir();
    fs::create_directory(dir + "/b_dir");
    write_file(dir + "/c.txt", "");
    write_file(dir + "/a.TXT", "");
    write_file(dir + "/d.chn", "");
    auto all = dos_find(dir, "*.*");
    std::vector<std::string> names;
    for (auto& e : all) names.push_back(e.name + (e.is_directory ? "/" : ""));
    // Folders are sorted in among the files, and the parent entry appears for "*.*" but not for
    // "*.txt" below.
    EXPECT_EQ(names, (std::vector<std::string>{"../", "a.TXT", "b_dir/", "c.txt", "d.chn"}));
    auto txt = dos_find(dir, "*.txt");
    ASSERT_EQ(txt.size(), 2u);
    EXPECT_EQ(txt[0].name, "a.TXT");
    EXPECT_EQ(txt[1].name, "c.txt");
    EXPECT_TRUE(dos_find(dir + "/missing", "*.*").empty());
    // The root has no parent to go up to, so its listing must not offer one.
    for (auto& e : dos_find("/", "*.*")) EXPECT_NE(e.name, "..");
}

TEST(DosNames, ChangesFolderWithoutRegardToCase) {
    const std::string dir = make_temp_dir();
    fs::create_directory(dir + "/Work");
    // The current folder belongs to the whole process, so it is kept here and restored at the end
    // for the tests that follow.
    const std::string before = dos_getcwd();
    ASSERT_TRUE(dos_chdir(dir + "/WORK"));
    // The system reports the current folder with symbolic links resolved, so the expected path is
    // made canonical too.
    EXPECT_EQ(dos_getcwd(), fs::canonical(dir + "/Work").string());
    EXPECT_FALSE(dos_chdir(dir + "/none"));
    ASSERT_TRUE(dos_chdir(before));
}
