// axt-cli's options as a script passes them: an option given twice, --port given to every
// command, the same radio named twice in two spellings, and dates that are no dates. The real
// program, judged by its exit status, standard error and what it left untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string try_help = "axt-cli: try 'axt-cli --help'\n";

std::string plan_text() {
    return channel_file(true, false, {channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0")});
}

// An option other than --port given twice leaves one of its values unheeded: a usage error.
TEST(CliOptions, AnOptionGivenTwiceIsAUsageError) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_text());
    const std::vector<std::vector<std::string>> cases = {
        {"backups", "--keep", "1", "--keep", "2"},
        {"program", plan, "--port", b.port(), "--count", "1", "--count", "2"},
        {"list", plan, "--csv", "--csv"},
        {"image", plan, "-o", b.s.path("a.bin"), "-o", b.s.path("b.bin")},
    };
    const std::string before = b.image();
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "axt-cli: option " + args[args.size() - 2 + (args[0] == "list")] +
                             " given twice\n" + try_help);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(b.image() == before);
    EXPECT_TRUE(b.backup_files().empty());
    EXPECT_FALSE(file_exists(b.s.path("a.bin")) || file_exists(b.s.path("b.bin")));
}

// --port is read by every command: a malformed one is a usage error even where no radio is
// used; a well-formed one is then left alone (its simulated radio is not even made).
TEST(CliOptions, EveryCommandReadsPortAndOnlyRadioCommandsUseIt) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_text());
    const std::string unmade = b.s.path("unmade.bin");
    const std::vector<std::vector<std::string>> commands = {
        {"list", plan}, {"check", plan}, {"backups"}, {"export", plan, "-o", b.s.path("p.csv")},
        {"diff", plan, plan}, {"fingerprint", plan}, {"log"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        for (const std::string& bad : {std::string("LPT9"), "sim:" + unmade + ",flakey=3"}) {
            std::vector<std::string> args = {"--port", bad};
            args.insert(args.end(), command.begin(), command.end());
            const run_result r = b.cli(args, false);
            EXPECT_EQ(r.status, 2) << bad;
            EXPECT_EQ(r.err.rfind("axt-cli: --port: ", 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
        }
        const run_result without = b.cli(command, false);
        std::vector<std::string> args = {"--port", "sim:" + unmade};
        args.insert(args.end(), command.begin(), command.end());
        const run_result with = b.cli(args, false);
        EXPECT_EQ(with.status, without.status) << with.err;
        EXPECT_EQ(with.out, without.out);
        EXPECT_FALSE(file_exists(unmade));
    }
}

// program puts one plan into each radio once: a radio named again in another spelling (a
// path of other form, a link to it, the printer port bound to it) is refused before any radio.
TEST(CliOptions, ProgramRefusesOneRadioNamedTwiceInAnySpelling) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_text());
    fs::create_symlink(b.radio(), b.s.path("link.bin"));
    fs::copy_file(b.radio(), b.s.path("work/a.bin"));
    struct Case {
        const char* name;
        std::string first, second;
    };
    const Case cases[] = {
        {"a path of other form", "sim:a.bin", "sim:./a.bin"},
        {"a path of other form, with options", "sim:a.bin,flaky=9", "sim:../work/a.bin"},
        {"a link", b.port(), "sim:" + b.s.path("link.bin")},
        {"the printer port bound to it", "LPT2", b.port()},
    };
    const std::string before = b.image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = b.cli({"program", plan, "--port", c.first, "--port", c.second}, false,
                                   {{"AXT_LPT2", b.port()}});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err, "axt-cli: program: ports " + c.first + " and " + c.second +
                             " are the same port, named twice\n" + try_help);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(b.image() == before);
    EXPECT_TRUE(read_file(b.s.path("work/a.bin")) == before);
    EXPECT_TRUE(b.backup_files().empty());
    EXPECT_FALSE(file_exists(b.log()));
}

// A day the month does not have is no date, as a thirty-second day is not.
TEST(CliOptions, LogSinceRefusesADayTheMonthDoesNotHave) {
    bench b(fresh_radio_image(1024));
    for (const char* date : {"2027-01-32", "2027-02-30", "2027-02-29", "2027-04-31"}) {
        SCOPED_TRACE(date);
        const run_result r = b.cli({"log", "--since", date}, false);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("axt-cli: --since takes a date as 2026-03-01 or 2026-03-01T14:05, not ") +
                             date + "\n" + try_help);
    }
    for (const char* date : {"2028-02-29", "2027-04-30", "2027-12-31"})
        EXPECT_EQ(b.cli({"log", "--since", date}, false).status, 0) << date;
}

}  // namespace
