// What a save through the real axt keeps and what it refuses: the owner, group, mode and hard
// links of the file it replaces, names that are no plain file, the temporary files of a save
// that was killed, and the file of the very name the operator typed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e_session.h"
#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using main_shell::run_axt;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::read_file;
using testing_support::write_file;

namespace {

constexpr unsigned nobody = 65534;

// A channel file of one filled channel, 000, on the given frequency.
std::string one_channel(const std::string& frequency) {
    return channel_file(true, true, {channel_row_text(0, frequency, " 00.0000", "None ", "None ")});
}

// Channel 000 blanked and the table saved over the file it came from (F2, Yes).
const std::string blank_and_save = "Del y F2 y A-x";

// Every name in the folder but the runner's own files and the benchmark report.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n != ".keys" && n != ".stdout" && n != ".stderr" && n != ".dump" && n != "clock.dat")
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The real axt run as an unprivileged user, who can give no file away.
testing_support::run_result run_as_nobody(const std::string& cwd, const std::string& file,
                                          const std::string& keys) {
    // Inside the work folder, which that user can enter.
    const std::string program_dir = main_shell::private_program_dir(cwd);
    testing_support::run_options o;
    o.program = "/usr/bin/setpriv";
    o.args = {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody),
              "--clear-groups", program_dir + "axt", file};
    o.keys = keys;
    o.cwd = cwd;
    o.timeout_seconds = 60;
    o.env = {{"AXT_LPT1", "none"}, {"AXT_LPT2", "none"}, {"AXT_LPT3", "none"},
             {"AXT_TEST_CLOCK", "1"}};
    auto r = testing_support::run_program(o);
    fs::remove_all(program_dir);
    return r;
}

// The saved file is still the file it was: the same owner, group and mode, every hard link
// showing the new table; whether the program could give a new file that identity (the
// superuser) or had to rewrite the old one in place (an ordinary user, or a second link).
TEST(FileSaves, TheSavedFileKeepsItsOwnerGroupModeAndLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to hand files to another user";
    struct identity_case {
        const char* what;
        bool as_nobody;
        const char* folder;  // where the file lies, under the work folder
        unsigned owner, group, mode;
        bool second_link;
    };
    const identity_case cases[] = {
        {"another user's file, saved by the superuser", false, ".", nobody, nobody, 0640, false},
        {"a file of two names", false, ".", 0, 0, 0604, true},
        {"the superuser's file, written by another user", true, ".", 0, 0, 0666, false},
        {"a writable file in a folder that is not", true, "locked", 0, 0, 0666, false},
        {"another user's file of two names", true, ".", 0, nobody, 0666, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::temp_dir work;
        ::chmod(work.path().c_str(), 0777);
        const std::string folder = work.file(c.folder);
        fs::create_directories(folder);
        ::chmod(folder.c_str(), c.as_nobody && std::string(c.folder) != "." ? 0755 : 0777);
        const std::string file = folder + "/club.txt";
        write_file(file, one_channel("145.5000"));
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.second_link) {
            ASSERT_EQ(::link(file.c_str(), (folder + "/other.txt").c_str()), 0);
        }
        const ino_t inode = stat_of(file).st_ino;

        const std::string name = std::string(c.folder) + "/club.txt";
        const auto r = c.as_nobody ? run_as_nobody(work.path(), name, blank_and_save)
                                   : run_axt({.keys = blank_and_save, .args = {name},
                                              .cwd = work.path()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;

        const std::string saved = read_file(file);
        EXPECT_EQ(saved.find("145.5000"), std::string::npos) << "not saved";
        EXPECT_NE(saved.find("Channel"), std::string::npos);
        const struct stat st = stat_of(file);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (c.second_link) {
            EXPECT_EQ(st.st_ino, inode);
            EXPECT_EQ(st.st_nlink, 2u);
            EXPECT_EQ(read_file(folder + "/other.txt"), saved);
        }
        // Neither a temporary file nor the copy of the old contents stays.
        EXPECT_EQ(names_in(folder), c.second_link
                                        ? (std::vector<std::string>{"club.txt", "other.txt"})
                                        : std::vector<std::string>{"club.txt"});
    }
}

// Save as onto a name that is no plain file: the question is never asked, the operator is
// told, and the FIFO or device stays what it is.
TEST(FileSaves, SaveAsOntoAFifoOrADeviceIsRefused) {
    const testing_support::temp_dir work;
    write_file(work.file("club.txt"), one_channel("145.5000"));
    ASSERT_EQ(::mkfifo(work.file("pipe").c_str(), 0600), 0);
    const bool device = ::mknod(work.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    ASSERT_EQ(::symlink("pipe", work.file("to-pipe").c_str()), 0);
    struct odd_target {
        const char* name;
        bool (*still)(const struct stat&);
    };
    std::vector<odd_target> cases = {
        {"pipe", [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"to-pipe", [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
    };
    if (device) {
        cases.push_back({"null", [](const struct stat& st) { return S_ISCHR(st.st_mode); }});
    }
    std::string keys;
    for (const auto& c : cases)
        keys += std::string("A-f a BS BS BS BS BS BS BS BS \"") + c.name + "\" Enter {dump} Enter ";
    const auto r =
        run_axt({.keys = keys + "{dump} A-x", .args = {"club.txt"}, .cwd = work.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(r.dumps[i].contains("Cannot Open File For Output")) << r.dumps[i].all();
        EXPECT_FALSE(r.dumps[i].contains("Overwrite?"));
        EXPECT_TRUE(cases[i].still(stat_of(work.file(cases[i].name))));
    }
    EXPECT_TRUE(r.dumps.back().contains("CLUB.TXT"));  // the table keeps its name
    EXPECT_EQ(read_file(work.file("club.txt")), one_channel("145.5000"));
}

// A save removes the temporary files that saves killed before their end left in its folder,
// and only those: not one whose program still runs, nor one of another user.
TEST(FileSaves, StaleTemporaryFilesOfAKilledSaveAreRemoved) {
    const testing_support::temp_dir work;
    write_file(work.file("club.txt"), one_channel("145.5000"));
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".axt-save-" + std::to_string(gone) + "-Ab12Cd";
    const std::string live = ".axt-save-" + std::to_string(::getpid()) + "-Ef34Gh";
    const std::string foreign = ".axt-save-" + std::to_string(gone) + "-Ij56Kl";
    for (const auto& name : {dead, live, foreign}) write_file(work.file(name), "half a table");
    const bool can_give_away = ::chown(work.file(foreign).c_str(), nobody, nobody) == 0;

    const auto r = run_axt({.keys = blank_and_save, .args = {"club.txt"}, .cwd = work.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(work.file("club.txt")).find("145.5000"), std::string::npos);
    std::vector<std::string> left = {live, "club.txt"};
    if (can_give_away) left.insert(left.begin() + 1, foreign);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(work.path()), left);
}

// club.txt and CLUB.TXT side by side: the name as typed wins; a name that matches neither
// exactly is looked up without regard to case.
TEST(FileSaves, ANameThatExistsExactlyAsTypedWins) {
    struct exact_case {
        const char* what;
        std::vector<std::string> args;
        std::string keys;
        const char* changed;  // the file that the save rewrote
    };
    const exact_case cases[] = {
        {"lower case on the command line", {"club.txt"}, blank_and_save, "club.txt"},
        {"upper case on the command line", {"CLUB.TXT"}, blank_and_save, "CLUB.TXT"},
        {"typed in the open panel", {}, "F3 \"club.txt\" Enter " + blank_and_save, "club.txt"},
        {"typed in the save-as panel",
         {"CLUB.TXT"},
         "A-f a BS BS BS BS BS BS BS BS \"club.txt\" Enter y A-x",
         "club.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::temp_dir work;
        write_file(work.file("club.txt"), one_channel("145.5000"));
        write_file(work.file("CLUB.TXT"), one_channel("440.0000"));
        const auto r = run_axt({.keys = c.keys, .args = c.args, .cwd = work.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string lower = read_file(work.file("club.txt"));
        const std::string upper = read_file(work.file("CLUB.TXT"));
        const std::string& changed = std::string(c.changed) == "club.txt" ? lower : upper;
        const std::string& kept = std::string(c.changed) == "club.txt" ? upper : lower;
        EXPECT_NE(changed, one_channel(std::string(c.changed) == "club.txt" ? "145.5000"
                                                                             : "440.0000"));
        EXPECT_EQ(kept, one_channel(std::string(c.changed) == "club.txt" ? "440.0000"
                                                                          : "145.5000"));
    }
}

}  // namespace
