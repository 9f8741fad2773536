// The first two steps of axt's start-up: the benchmark run into clock.dat without a shell,
// and the end of the program, before the screen is touched, when its report is unusable.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

using namespace testing_support;

namespace {

void write_script(const std::string& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// A program folder holding a copy of axt and, when given, a calibra of the test's making.
std::string program_folder_with(const std::string& calibra_body, bool with_calibra) {
    const std::string folder = make_temp_dir();
    std::filesystem::copy_file(bin_dir() + "/axt", folder + "/axt");
    chmod((folder + "/axt").c_str(), 0755);
    if (with_calibra) write_script(folder + "/calibra", calibra_body);
    return folder;
}

TEST(RunToFile, ProgramOutputLandsInTheFileAndItsStatusComesBack) {
    const std::string dir = make_temp_dir();
    // Run without a shell: the program receives no arguments, and a shell word would stay text.
    write_script(dir + "/prog", "echo \"args=$#\"; echo 'a;b > c'; exit 7\n");
    write_file(dir + "/out.txt", "old contents that must go");
    EXPECT_EQ(dos_run_to_file(dir + "/prog", dir + "/out.txt"), 7);
    EXPECT_EQ(read_file(dir + "/out.txt"), "args=0\na;b > c\n");
    EXPECT_FALSE(file_exists(dir + "/c"));
}

TEST(RunToFile, MissingProgramLeavesAnEmptyFileAsRedirectionDoes) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/out.txt", "stale");
    EXPECT_EQ(dos_run_to_file(dir + "/no-such-program", dir + "/out.txt"), -1);
    EXPECT_EQ(read_file(dir + "/out.txt"), "");
    // A file that cannot be made: the program is not run at all.
    write_script(dir + "/marker", "touch \"$0.ran\"\n");
    EXPECT_EQ(dos_run_to_file(dir + "/marker", dir + "/no-such-folder/out.txt"), -1);
    EXPECT_FALSE(file_exists(dir + "/marker.ran"));
}

TEST(RunToFile, ProgramEndedBySignalIsReportedAsSuch) {
    const std::string dir = make_temp_dir();
    write_script(dir + "/prog", "kill -TERM $$\n");
    EXPECT_EQ(dos_run_to_file(dir + "/prog", dir + "/out.txt"), 128 + 15);
}

TEST(ProgramDir, IsTheFolderOfTheRunningExecutable) {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string path(exe, static_cast<std::size_t>(n));
    EXPECT_EQ(dos_program_dir(), path.substr(0, path.rfind('/') + 1));
    EXPECT_EQ(dos_program_dir().back(), '/');
}

struct startup_case {
    const char* what;
    bool with_calibra;
    const char* calibra_body;
    const char* message;
};

TEST(AxtStartup, UnusableBenchmarkExitsWithOneBeforeTheScreen) {
    for (const auto& c : {startup_case{"calibra missing", false, "", "\nFile(clock.dat) read error !"},
                          startup_case{"calibra prints nothing", true, "exit 0\n",
                                       "\nFile(clock.dat) read error !"}}) {
        SCOPED_TRACE(c.what);
        const std::string folder = program_folder_with(c.calibra_body, c.with_calibra);
        run_options o;
        o.program = folder + "/axt";
        o.keys = "Esc Esc A-x\n";
        o.timeout_seconds = 30;
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.dumps.empty());  // the scripted screen was never shown
        EXPECT_TRUE(file_exists(r.cwd + "/clock.dat"));
    }
}

TEST(AxtStartup, ClockDatThatCannotBeOpenedEndsAxtWithItsMessage) {
    // clock.dat is a folder: the report cannot be written there, nor can it be opened.
    const std::string cwd = make_temp_dir();
    ASSERT_EQ(mkdir((cwd + "/clock.dat").c_str(), 0755), 0);
    run_options o;
    o.cwd = cwd;
    o.keys = "A-x\n";
    o.timeout_seconds = 30;
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nFile(clock.dat) not open !");
    EXPECT_TRUE(r.dumps.empty());
}

TEST(AxtStartup, RealBenchmarkReportIsLeftInTheCurrentFolder) {
    run_options o;
    o.keys = "A-x\n";
    o.timeout_seconds = 60;
    const run_result r = run_program(o);
    const std::string report = read_file(r.cwd + "/clock.dat");
    EXPECT_EQ(report.rfind("80X86 CPU Speed TEST v0.97", 0), 0u) << report;
    EXPECT_NE(report.find("\nRatio to the first PC9801 :"), std::string::npos);
    EXPECT_NE(report.back(), '\n');
    EXPECT_EQ(r.out.find("File(clock.dat)"), std::string::npos);
}

// The report takes the name clock.dat whole: a link of that name is replaced, never written
// through, so the file it points to stays as it was; a FIFO of that name holds nothing up.
TEST(AxtStartup, TheReportReplacesALinkOrFifoNamedClockDat) {
    struct odd_name {
        const char* what;
        int (*make)(const char* path);
    };
    const odd_name cases[] = {
        {"link", [](const char* path) { return symlink("victim", path); }},
        {"fifo", [](const char* path) { return mkfifo(path, 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cwd = make_temp_dir();
        write_file(cwd + "/victim", "the user's own file\n");
        ASSERT_EQ(c.make((cwd + "/clock.dat").c_str()), 0);
        run_options o;
        o.cwd = cwd;
        o.keys = "A-x\n";
        o.timeout_seconds = 60;
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file(cwd + "/victim"), "the user's own file\n");
        struct stat st {};
        ASSERT_EQ(lstat((cwd + "/clock.dat").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(read_file(cwd + "/clock.dat").rfind("80X86 CPU Speed TEST", 0), 0u);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(cwd))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // The runner's own files, and no temporary file beside them.
        EXPECT_EQ(names, (std::vector<std::string>{".keys", ".stderr", ".stdout", "clock.dat",
                                                   "victim"}));
        std::filesystem::remove_all(cwd);
    }
}

TEST(AxtStartup, TerminalIsLeftAsItWasWhenTheBenchmarkIsMissing) {
    const std::string folder = program_folder_with("", false);
    const std::string cwd = make_temp_dir();
    tmux_session term("printf 'BEFORE-AXT\\n'; " + folder + "/axt; echo \"[status $?]\"; sleep 30", cwd);
    ASSERT_TRUE(term.wait_for("[status 1]"));
    const std::string screen = term.screen();
    EXPECT_NE(screen.find("BEFORE-AXT\n\nFile(clock.dat) read error ![status 1]"), std::string::npos)
        << screen;
}

}  // namespace
