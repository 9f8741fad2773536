// Starting the program the ways a new operator does: from a terminal that is too small,
// with a file name that is not there, from no terminal at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;

TEST(E2eStartup, TooSmallATerminalAsksToBeEnlargedThenShowsTheMainScreen) {
    const e2e::install in = e2e::make_install();
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.cols = 64;
    o.rows = 20;
    session s(in, o);
    ASSERT_TRUE(s.shows("Please enlarge the terminal to 80 x 25."));
    s.resize(80, 25);
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(s.shows("UNTITLED"));
    s.key("M-x");  // a blank table: leaves at once
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_TRUE(s.shows("Thank-you for using Orlune products!"));
}

TEST(E2eStartup, AFileThatIsNotThereIsReportedAndTheTableStaysUntitled) {
    const e2e::install in = e2e::make_install();
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"nosuch.txt", "ignored.txt"};
    session s(in, o);
    ASSERT_TRUE(s.shows("File Not Found or Cannot Open File"));
    s.key("Enter");
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    s.key("M-x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(testing_support::file_exists(in.path("NOSUCH.TXT")));
}

// The shell's conventions: --help and --version answer and end before anything starts,
// with no terminal needed and no file of that name opened.
TEST(E2eStartup, HelpAndVersionAnswerOnStandardOutput) {
    const e2e::install in = e2e::make_install();
    struct Case {
        const char* option;
        std::string first_line;
    };
    const Case cases[] = {
        {"--help", "usage: axt [CHANNEL-FILE]\n"},
        {"--version", "axt 1.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        testing_support::run_options o;
        o.program = in.axt();
        o.args = {c.option};
        o.cwd = in.work;
        const auto r = testing_support::run_program(o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, c.first_line.size()), c.first_line) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(testing_support::file_exists(in.path("clock.dat"))) << "nothing ran";
    }
    std::filesystem::remove_all(in.root);
}

// The colours the screen uses: every foreground or background SGR number but black, white,
// grey and the bright white of the monochrome look.
std::set<int> chromatic_colours(const std::string& escapes) {
    std::set<int> found;
    static const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (std::sregex_iterator i(escapes.begin(), escapes.end(), sgr), end; i != end; ++i) {
        std::stringstream params((*i)[1].str());
        for (std::string n; std::getline(params, n, ';');) {
            const int v = n.empty() ? 0 : std::stoi(n);
            const bool colour = (v >= 31 && v <= 36) || v == 38 || (v >= 41 && v <= 46) ||
                                v == 48 || (v >= 91 && v <= 96) || (v >= 101 && v <= 106);
            if (colour) found.insert(v);
        }
    }
    return found;
}

TEST(E2eStartup, ANonEmptyNoColorGivesTheMonochromeLook) {
    const e2e::install in = e2e::make_install();
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        bool coloured;
    };
    const Case cases[] = {
        {"NO_COLOR unset", {}, true},
        {"NO_COLOR empty", {{"NO_COLOR", ""}}, true},
        {"NO_COLOR set", {{"NO_COLOR", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::session_options o;
        o.env = c.env;
        o.env["AXT_LPT1"] = "none";
        if (c.env.empty()) o.before = "unset NO_COLOR";
        session s(in, o);
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_EQ(chromatic_colours(s.screen_escapes()).empty(), !c.coloured) << s.screen_escapes();
        s.key("M-x");
        ASSERT_TRUE(s.ended());
    }
    std::filesystem::remove_all(in.root);
}

TEST(E2eStartup, NoTerminalGetsAClearMessage) {
    const e2e::install in = e2e::make_install();
    const std::string cmd = "cd '" + in.work + "' && AXT_LPT1=none '" + in.axt() +
                            "' < /dev/null 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("standard input is not a terminal"), std::string::npos) << out;
}

// A terminal that cannot place the cursor cannot show the screen: the program says so and
// ends at once, before reading a key. One without an alternate screen gets the program's
// screen cleared at the end, so that only the farewell remains of it.
TEST(E2eStartup, TerminalTypesThatCannotShowTheScreenOrKeepNoSecondOne) {
    struct terminal_case {
        const char* term;
        bool refused;
    };
    for (const auto& c : {terminal_case{"dumb", true}, terminal_case{"vt100", false}}) {
        SCOPED_TRACE(c.term);
        const e2e::install in = e2e::make_install();
        e2e::session_options o;
        o.env = {{"AXT_LPT1", "none"}, {"TERM", c.term}};
        o.before = "echo BEFORE-AXT";
        session s(in, o);
        if (c.refused) {
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 2);
            EXPECT_TRUE(s.shows("axt: the terminal type \"dumb\" cannot show the screen"));
        } else {
            ASSERT_TRUE(e2e::at_main_list(s));
            s.key("M-x");
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 0);
            ASSERT_TRUE(s.shows("Thank-you for using Orlune products!"));
            EXPECT_EQ(s.row(0), "Thank-you for using Orlune products!") << s.screen();
            for (int r = 1; r < 25; ++r) EXPECT_EQ(s.row(r), "") << r << "\n" << s.screen();
        }
        std::filesystem::remove_all(in.root);
    }
}

}  // namespace
