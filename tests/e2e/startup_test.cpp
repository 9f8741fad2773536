// Starting the program the ways a new operator does: from a terminal that is too small,
// with a file name that is not there, from no terminal at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e_session.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"
#include "tests/support/sgr.h"

namespace {

using e2e::session;

TEST(E2eStartup, ATooSmallTerminalAsksToGrowThenShowsTheMainScreen) {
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

// Where the operator is on a screen: the focused cells all carry reverse, or all carry bold,
// and no cell of their neighbours does; that is all a screen without colour can tell by.
struct focus_mark {
    const char* what;
    int row;
    std::string focused;
    std::vector<std::pair<int, std::string>> neighbours;  // row and text
};

// Empty when the mark shows; otherwise what is wrong with it.
std::string fault_of(const std::vector<std::vector<testing_support::cell_look>>& looks,
                     const focus_mark& m) {
    auto cells = [&](int row, const std::string& text) {
        return row < static_cast<int>(looks.size())
                   ? testing_support::cells_of(looks[static_cast<std::size_t>(row)], text)
                   : std::vector<testing_support::cell_look>{};
    };
    const auto focused = cells(m.row, m.focused);
    if (focused.empty()) return "\"" + m.focused + "\" is not on row " + std::to_string(m.row);
    std::vector<testing_support::cell_look> beside;
    for (const auto& [row, text] : m.neighbours) {
        const auto found = cells(row, text);
        if (found.empty()) return "\"" + text + "\" is not on row " + std::to_string(row);
        beside.insert(beside.end(), found.begin(), found.end());
    }
    using look = testing_support::cell_look;
    auto marks = [&](bool look::*attribute) {
        return std::all_of(focused.begin(), focused.end(), [&](const look& c) { return c.*attribute; }) &&
               std::none_of(beside.begin(), beside.end(), [&](const look& c) { return c.*attribute; });
    };
    if (marks(&look::reverse) || marks(&look::bold)) return {};
    return std::string(m.what) + " has no reverse or bold of its own";
}

// Under a non-empty NO_COLOR the terminal is sent no colour at all, neither on the screens
// tmux keeps nor in the bytes the program wrote, and the focus shows in reverse or bold.
// An empty NO_COLOR counts as none, and then the colours are there.
TEST(E2eStartup, ANonEmptyNoColorSendsNoColourAndKeepsTheFocusVisible) {
    const e2e::install in = e2e::make_install();
    testing_support::write_file(
        in.path("club.txt"),
        testing_support::channel_file(
            false, false, {testing_support::channel_row_text(0, "146.5200", " 00.0000", "None ", "None ")}));
    struct screen {
        const char* name;
        std::vector<std::string> keys;  // from the screen before
        std::string shows;              // empty: the main list
        std::vector<focus_mark> marks;
    };
    const std::vector<screen> screens = {
        {"the main list", {}, "",
         {{"the selected row", 3, "  000   \u2502 146.5200  \u2502", {{4, "  001   \u2502"}}}}},
        {"an open menu", {"M-f"}, "Save as...",
         {{"the open entry", 2, " New ", {{3, " Open... "}, {4, " Save "}}}}},
        {"a question", {"Escape", "Delete"}, "Blank Channel?",
         {{"the focused button", 12, " Yes ", {{12, " No "}, {12, " Help "}}}}},
        {"an error box", {"n", "M-r", "r"}, "Not Available", {}},
        {"the error box with the reason", {"Enter"}, "no such port", {}},
    };
    struct environment {
        const char* name;
        std::map<std::string, std::string> env;
        bool coloured;
    };
    const environment environments[] = {
        {"NO_COLOR=1", {{"NO_COLOR", "1"}}, false},
        {"NO_COLOR empty", {{"NO_COLOR", ""}}, true},
        {"NO_COLOR unset", {}, true},
    };
    // What the monochrome look may send: reset, bold, underline, reverse and their ends.
    const std::set<int> monochrome = {0, 1, 4, 7, 22, 24, 27};
    for (const environment& e : environments) {
        SCOPED_TRACE(e.name);
        e2e::session_options o;
        o.env = e.env;
        o.env["AXT_LPT1"] = "none";
        if (e.env.empty()) o.before = "unset NO_COLOR";
        o.args = {"club.txt"};
        session s(in, o);
        for (const screen& sc : screens) {
            SCOPED_TRACE(sc.name);
            s.keys(sc.keys);
            ASSERT_TRUE(sc.shows.empty() ? e2e::at_main_list(s) : s.shows(sc.shows));
            // tmux writes 39 and 49 after every reset of its own; they set no colour.
            const std::string captured = s.screen_escapes();
            const auto colours = testing_support::colour_settings(captured, false);
            EXPECT_EQ(colours.empty(), !e.coloured) << testing::PrintToString(colours) << "\n" << captured;
            if (e.coloured) continue;
            const auto looks = testing_support::screen_looks(captured);
            for (const focus_mark& m : sc.marks) EXPECT_EQ(fault_of(looks, m), "") << captured;
        }
        s.key("Enter");
        ASSERT_TRUE(e2e::at_main_list(s));
        s.key("M-x");
        ASSERT_TRUE(s.ended()) << s.screen();
        EXPECT_EQ(s.exit_status(), 0);
        // The bytes themselves, as the terminal got them: not even the default colours.
        const std::string sent = s.sent();
        const auto colours = testing_support::colour_settings(sent, true);
        EXPECT_EQ(colours.empty(), !e.coloured) << testing::PrintToString(colours);
        if (e.coloured) continue;
        std::set<int> others;
        for (int p : testing_support::non_colour_parameters(sent))
            if (!monochrome.contains(p)) others.insert(p);
        EXPECT_TRUE(others.empty()) << "SGR " << testing::PrintToString(others);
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
