// The mouse in a real terminal: the program asks for reports where the terminal has a mouse,
// and the reports a terminal sends open a menu, select and edit a channel and turn the wheel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;

// The SGR form of a press and its release at a cell counted from 0.
std::string click_at(int row, int col) {
    const std::string cell = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

std::string wheel_down_at(int row, int col) {
    return "\x1b[<65;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
}

constexpr const char* reports_on = "\x1b[?1000h";
constexpr const char* sgr_on = "\x1b[?1006h";

e2e::install club_install() {
    const e2e::install where = e2e::make_install();
    testing_support::write_file(
        where.path("club.txt"),
        testing_support::channel_file(
            true, true,
            {testing_support::channel_row_text(0, "145.5000", " 00.0000", "None", "None "),
             testing_support::channel_row_text(5, "145.1250", "-00.6000", "Tone", " 88.5")}));
    return where;
}

// The main list shows the selected row with the cursor on it.
bool cursor_row_becomes(const session& s, int row) {
    for (int i = 0; i < 100; ++i) {
        if (s.tmux_format("#{cursor_y}") == std::to_string(row)) return true;
        usleep(50 * 1000);
    }
    ADD_FAILURE() << "the cursor never came to row " << row << ":\n" << s.screen();
    return false;
}

TEST(Mouse, SgrReportsOpenAMenuSelectEditAndScroll) {
    const e2e::install where = club_install();
    e2e::session_options options;
    options.args = {"club.txt"};
    session s(where, options);
    ASSERT_TRUE(s.shows("CLUB.TXT"));
    EXPECT_NE(s.sent().find(reports_on), std::string::npos);
    EXPECT_NE(s.sent().find(sgr_on), std::string::npos);

    s.bytes(click_at(0, 3));  // the File title
    ASSERT_TRUE(s.shows("Save as..."));
    s.esc();
    ASSERT_TRUE(s.hides("Save as..."));

    s.bytes(click_at(8, 10));  // the row of channel 005: selected, not edited
    ASSERT_TRUE(cursor_row_becomes(s, 8));
    EXPECT_EQ(s.screen().find("Channel Number:"), std::string::npos);

    s.bytes(click_at(3, 10));  // back to 000, then a double click on 005 edits it
    ASSERT_TRUE(cursor_row_becomes(s, 3));
    s.bytes(click_at(8, 10) + click_at(8, 10));
    ASSERT_TRUE(s.shows("Channel Number: 005"));
    s.esc();
    ASSERT_TRUE(s.hides("Channel Number: 005"));

    s.bytes(wheel_down_at(8, 10));  // three rows down, to 008
    ASSERT_TRUE(cursor_row_becomes(s, 11));
    s.keys({"M-x"});
    ASSERT_TRUE(s.ended());
    // The terminal is given back without reports.
    EXPECT_NE(s.sent().find("\x1b[?1000l"), std::string::npos);
}

TEST(Mouse, NoReportsWithoutAMouseOrWithAxtMouse0) {
    const struct {
        const char* what;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"a terminal without a mouse", {{"TERM", "vt100"}}},
        {"AXT_MOUSE=0", {{"TERM", "xterm-256color"}, {"AXT_MOUSE", "0"}}},
    };
    for (const auto& c : cases) {
        const e2e::install where = club_install();
        e2e::session_options options;
        options.args = {"club.txt"};
        options.env = c.env;
        session s(where, options);
        ASSERT_TRUE(s.shows("CLUB.TXT")) << c.what;
        s.keys({"M-x"});
        ASSERT_TRUE(s.ended()) << c.what;
        EXPECT_EQ(s.sent().find(reports_on), std::string::npos) << c.what;
        EXPECT_EQ(s.sent().find(sgr_on), std::string::npos) << c.what;
        EXPECT_EQ(s.sent().find("\x1b[?1000"), std::string::npos) << c.what;
    }
}

}  // namespace
