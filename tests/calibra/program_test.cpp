// calibra run as a real process: its command line, statuses and report bytes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// Status, standard output and standard error of one process come back together, so each test
// judges a single run.
run_result run_calibra(const std::vector<std::string>& args) {
    run_options o;
    o.program = "calibra";
    o.args = args;
    o.timeout_seconds = 60;
    return run_program(o);
}

// The whole report, its head as written and its tail in form.
void expect_report(const std::string& out, const std::string& paragraph) {
    // regex_match has to account for every character, so a line break after the closing "sec."
    // would fail. The paragraph goes into the pattern unescaped, which works because hex digits
    // have no special meaning there. The minutes group is optional, as a time under a minute
    // leaves it out.
    const std::regex report(
        "80X86 CPU Speed TEST v0\\.97[^:\n]*\n"
        "DHRYSTONE 30000 LOOPS\n"
        "Execute memory area " + paragraph + ":0000 ->" + paragraph + ":1C28\n"
        "\n"
        "Ratio to the first PC9801 :[ 0-9]{3,}\\.[0-9]{2}\n"
        "             Execute time : ([ 0-9][0-9] min\\. )?[0-9]{2}\\.[0-9]{2} sec\\.");
    EXPECT_TRUE(std::regex_match(out, report)) << out;
}

TEST(CalibraProgram, ReportsAtTheAllocatedAreaWithoutOptions) {
    // None of these names an area, so each must report paragraph 1000; the unknown -x is passed
    // over without a word on standard error.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-x"}, {"-i", "-p"}, {"-F"}}) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        const run_result r = run_calibra(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        expect_report(r.out, "1000");
    }
}

TEST(CalibraProgram, AreaParagraphFromTheCommandLine) {
    struct area_case {
        const char* arg;
        const char* paragraph;
    };
    // FE3D, given in lower case with a leading zero, is printed back as four capitals. zz holds no
    // hex digit and 0 counts as no area given, so both fall back to 1000, as does FFFFF, which
    // lies too high.
    for (const auto& c : std::vector<area_case>{{"-A3000", "3000"}, {"-a0fe3d", "FE3D"},
                                                {"-Azz", "1000"}, {"-AFFFFF", "1000"},
                                                {"-A0", "1000"}}) {
        SCOPED_TRACE(c.arg);
        const run_result r = run_calibra({c.arg});
        EXPECT_EQ(r.status, 0);
        expect_report(r.out, c.paragraph);
    }
}

TEST(CalibraProgram, MoreThanTwoArgumentsIsAParameterError) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"a", "b", "c"},
                                                                  {"-i", "-p", "-A3000", "x"}}) {
        const run_result r = run_calibra(args);
        EXPECT_EQ(r.status, 1);
        // Nothing of the report may come out before the arguments are counted.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Parameter error.\n");
    }
}

}  // namespace
