// Reading the ratio out of clock.dat and turning it into the pass count of one bus wait, from
// real files in a scratch folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "axt/main.h"
#include "platform/pc/pc.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// A report as the benchmark writes it, with the given ratio text and line end.
std::string report(const std::string& ratio, const std::string& eol = "\n") {
    // The ratio comes after the third colon of the text: the address line holds the first two, and
    // the one in "Execute time :" follows too late to matter. Another colon above the ratio line
    // would shift what is read.
    return "80X86 CPU Speed TEST v0.97  maker" + eol + "DHRYSTONE 30000 LOOPS" + eol +
           "Execute memory area 1000:0000 ->1000:1C28" + eol + eol +
           "Ratio to the first PC9801 :" + ratio + eol + "             Execute time : 05.37 sec.";
}

// clock_call looks for clock.dat in the current directory, so each test moves the whole process
// into a fresh folder and back again. Files that yield a count are read in this process through
// count_for; files that end the program go through in_child.
class ClockCall : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the move, as the way back cannot be asked for afterwards.
        home_ = dos_getcwd_or_dot();
        dir_ = make_temp_dir();
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    // The process leaves the folder before it is removed, so the next test does not start in a
    // deleted directory.
    void TearDown() override {
        (void)!chdir(home_.c_str());
        std::filesystem::remove_all(dir_);
    }
    static std::string dos_getcwd_or_dot() {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
    }
    std::uint32_t count_for(const std::string& contents) {
        write_file(dir_ + "/clock.dat", contents);
        // Zeroed so that a count of 1 must come from this call and cannot be left over from an
        // earlier one.
        axt::delay_time = 0;
        axt::clock_call();
        return axt::delay_time;
    }
    // clock_call in a child process: its exit status and everything it printed.
    struct ended {
        // Stays -1 for a child that did not exit by itself, such as one ended by a signal.
        int status = -1;
        std::string out;
    };
    ended in_child() {
        const std::string out_path = dir_ + "/child.out";
        // clock_call ends the process over a file it cannot use, which would take the test program
        // along. The child inherits the current directory, so it finds the same clock.dat.
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            axt::clock_call();
            // _exit does not flush stdio, so printed text would be lost without this. Status 0
            // shows that clock_call returned, against the 1 of a refused file.
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path)};
    }

    std::string home_;
    std::string dir_;
};

TEST_F(ClockCall, RatioGivesPassesRoundedUp) {
    struct ratio_case {
        const char* ratio;
        std::uint32_t passes;
    };
    // The count is ratio * 20 / 23.99 rounded up: 23.98 gives 19.99 and so 20, 24.00 gives 20.01
    // and so 21. Even 0.01 needs one whole pass.
    for (const auto& c : std::vector<ratio_case>{{" 12.34", 11},  {"  1.00", 1},  {" 23.98", 20},
                                                 {" 24.00", 21},  {" 50.00", 42}, {"100.00", 84},
                                                 {"  0.50", 1},   {"  0.01", 1},  {"6910.00", 5761},
                                                 {"691.00", 577}, {" 12.86", 11}}) {
        for (const char* eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.ratio) + (eol[0] == '\r' ? " CR LF" : " LF"));
            EXPECT_EQ(count_for(report(c.ratio, eol)), c.passes);
        }
    }
}

TEST_F(ClockCall, UnusableRatioFallsBackToTheCountOfOne) {
    // Puts the third colon at byte 426. If the read reached that far, the count would be 42 and
    // not 1.
    const std::string colons_late = std::string(300, 'x') + report(" 50.00");
    // The line end is byte 310, so a reader that got to it would see a huge number and give the
    // largest count.
    const std::string line_end_late = "a:b:c: 50" + std::string(300, '0') + "\n";
    for (const auto& [what, contents] : std::vector<std::pair<const char*, std::string>>{
             {"zero ratio", report("  0.00")},
             {"no number", report(" ratio")},
             {"negative", report(" -3.00")},
             {"two colons", "Execute memory area 1000:0000 ->1000:1C28\nRatio 50.00\n"},
             {"no line end after the ratio", "a:b:c: 50.00"},
             {"third colon last", "a:b:c:"},
             {"third colon beyond the bytes read", colons_late},
             {"line end beyond the bytes read", line_end_late},
             {"not a number", report(" nan")},
             {"infinity is no number either", report(" inf")},
             {"hexadecimal stops at its x", report(" 0x10")}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(count_for(contents), 1u);
    }
}

TEST_F(ClockCall, RatioBeyondAnyReportIsHeldToTheLargest) {
    // Without the limit this ratio would come to 83368 passes; 5761 is what 6910.00 gives.
    EXPECT_EQ(count_for(report("99999.00")), 5761u);
    EXPECT_EQ(count_for(report(" 1e300")), 5761u);
}

TEST_F(ClockCall, RatioTextIsReadAsADecimalNumberUpToWhereItStops) {
    struct text_case {
        const char* ratio;
        std::uint32_t passes;
    };
    // An exponent counts only with digits behind it: ".5e2" is 50 and gives 42, while "5e" is read
    // as 5, where 4.17 rounds up to 5.
    for (const auto& c : std::vector<text_case>{{"\t+50.00", 42},
                                                {" 50", 42},
                                                {" .5e2 sec", 42},
                                                {" 50.00x", 42},
                                                {" 5e", 5},
                                                {" 12.34.56", 11},
                                                {" 1e3", 834}}) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(count_for(report(c.ratio)), c.passes);
    }
}

TEST_F(ClockCall, FirstCharacterAfterTheColonIsTakenWhateverItIs) {
    // A line end right after the colon is copied too, and the text reaches to the next one.
    EXPECT_EQ(count_for("a:b:c:\n 50.00\n"), 42u);
    // With no space after the colon the 5 itself is that first character; dropping it would leave
    // 0.00 and a count of 1.
    EXPECT_EQ(count_for("a:b:c:50.00\n"), 42u);
}

TEST_F(ClockCall, MissingOrEmptyFileEndsTheProgramWithItsMessage) {
    const ended missing = in_child();
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "\nFile(clock.dat) not open !");

    write_file(dir_ + "/clock.dat", "");
    const ended empty = in_child();
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "\nFile(clock.dat) read error !");

    // As the very first byte it leaves nothing to read, so a full report behind it counts as an
    // empty file.
    write_file(dir_ + "/clock.dat", "\x1A" + report(" 50.00"));  // Ctrl-Z ends a text file
    const ended cut = in_child();
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "\nFile(clock.dat) read error !");
}

// Whatever a link named clock.dat points to is no report of ours, nor is a FIFO (which
// would also hold the program until a writer came).
TEST_F(ClockCall, ALinkOrAFifoNamedClockDatIsNoReport) {
    write_file(dir_ + "/real-report", report(" 50.00"));
    struct odd_report {
        const char* what;
        // Returns 0 on success, as symlink and mkfifo do; the lambdas capture nothing and so
        // convert to this plain pointer.
        int (*make)(const char* path);
    };
    const odd_report cases[] = {
        {"link to a report", [](const char* path) { return symlink("real-report", path); }},
        {"fifo", [](const char* path) { return mkfifo(path, 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_ + "/clock.dat";
        ASSERT_EQ(c.make(path.c_str()), 0);
        const ended refused = in_child();
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "\nFile(clock.dat) not open !");
        // Both calls fail on a name that exists, so the next case needs it gone.
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
}

TEST_F(ClockCall, RealBenchmarkReportGivesTheCountOfItsRatio) {
    ASSERT_EQ(dos_run_to_file(bin_dir() + "/calibra", "clock.dat"), 0);
    const std::string text = read_file(dir_ + "/clock.dat");
    const auto ratio_at = text.find("Ratio to the first PC9801 :");
    ASSERT_NE(ratio_at, std::string::npos);
    // 27 is the length of the searched text up to and including its colon.
    const double ratio = std::strtod(text.c_str() + ratio_at + 27, nullptr);
    ASSERT_GT(ratio, 0.0);
    axt::delay_time = 0;
    axt::clock_call();
    EXPECT_EQ(axt::delay_time, static_cast<std::uint32_t>(std::ceil(ratio * 20.0 / 23.99)));
}

}  // namespace
