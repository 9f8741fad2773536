// The mouse through the real axt in the scripted terminal: each click, double click and wheel
// turn leaves the screen exactly as the keys of the element under it do.
#include <gtest/gtest.h>

#include <tuple>
#include <string>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"

using main_shell::run_axt;
using testing_support::screen_dump;

namespace {

struct mouse_case {
    const char* what;
    std::string before;  // keys that bring the screen the case starts from
    std::string mouse;   // the mouse events
    std::string keys;    // the keys they stand for
};

// The main list: channel 000 on row 3, its scroll bar in column 49 (arrows on rows 3 and 11,
// the thumb on row 4 while the first channel is selected). The edit panel of a channel: the
// offset field on row 16 from column 26, OK on row 16 and Cancel on row 18 from column 51, the
// CTCSS choices on rows 19 to 21 from column 16, the tone list on rows 18 to 21 from column 42.
// The file panel's list of names from row 10, column 11.
const std::vector<mouse_case> cases = {
    // The menu bar.
    {"a title opens its menu", "", "Click(0,3)", "A-f"},
    {"a title with a menu open moves right to it", "A-f", "Click(0,16)", "Right Right"},
    {"a title with a menu open moves left to it", "A-h", "Click(0,9)", "Left Left"},
    {"a title in the bar of F10 opens its menu", "F10", "Click(0,9)", "A-r"},
    {"an entry chooses it", "A-o", "Click(3,18)", "l"},
    {"a click outside an open menu closes it", "A-f", "Click(12,60)", "Esc"},
    {"a click on the menu's separator does nothing", "A-f", "Click(6,5)", ""},
    {"the menus' key line", "A-f", "Click(24,3)", "F1"},
    // The main screen's key line.
    {"F1 Help", "", "Click(24,2)", "F1"},
    {"F2 Save", "", "Click(24,12)", "F2"},
    {"F3 Open", "", "Click(24,20)", "F3"},
    {"Del Blank Channel", "", "Click(24,40)", "Del"},
    {"Enter Edit", "", "Click(24,53)", "Enter"},
    {"Alt-X Exit", "Del y", "Click(24,62)", "A-x"},
    {"F10 Menu", "", "Click(24,70)", "F10"},
    {"the blank between two items", "", "Click(24,8)", ""},
    // The channel list.
    {"a row selects it", "", "Click(8,10)", "Down Down Down Down Down"},
    {"a row above the selected one", "Down Down Down", "Click(4,30)", "Up Up"},
    {"the selected row edits it", "", "Click(3,10)", "Enter"},
    {"a double click edits the row", "", "Click(8,10) DoubleClick(8,10)",
     "Down Down Down Down Down Enter"},
    {"a double click is dropped when the first click opened a box", "",
     "Click(0,3) DoubleClick(0,3)", "A-f"},
    {"the wheel down", "", "WheelDown(5,20)", "Down Down Down"},
    {"the wheel up", "End", "WheelUp(5,20)", "Up Up Up"},
    {"the scroll bar's down arrow", "", "Click(11,49)", "Down"},
    {"the scroll bar's up arrow", "Down Down", "Click(3,49)", "Up"},
    {"the track below the thumb", "", "Click(9,49)", "PgDn"},
    {"the track above the thumb", "End", "Click(5,49)", "PgUp"},
    {"the thumb does nothing", "", "Click(4,49)", ""},
    // The channel edit panel.
    {"OK", "Enter", "Click(16,53)", "Enter"},
    {"Cancel", "Enter", "Click(18,53)", "Esc"},
    {"a field", "Enter", "Click(16,28)", "A-o"},
    {"a radio button", "Enter", "Click(21,20)", "Tab Tab Up"},
    {"a row of the tone list", "Enter", "Click(20,44)", "Tab Tab Tab Down Down"},
    {"the panel's key line: Tab", "Enter", "Click(24,12)", "Tab"},
    {"the panel's key line: Shift-Tab", "Enter", "Click(24,30)", "S-Tab"},
    {"a click outside the panel does nothing", "Enter", "Click(5,60)", ""},
    {"OK shows the field's check", "Enter \"9\"", "Click(16,53)", "Enter"},
    {"the way to the tone list stops at a failing check", "Enter \"9\"", "Click(20,44)", "Tab"},
    {"a press is the key an error box asks for", "Enter \"9\" Tab", "Click(1,1)", "Space"},
    {"a wheel turn is none", "Enter \"9\" Tab", "WheelDown(1,1)", ""},
    // An option panel and the question.
    {"a choice of the printer port", "A-o p", "Click(11,30)", "Down"},
    {"a choice from the buttons", "A-o p Tab Tab", "Click(12,30)", "S-Tab S-Tab Down Down"},
    {"No in the question", "Del", "Click(12,38)", "A-n"},
    // The file panel.
    {"a name in the file panel", "F3", "Click(12,15)", "A-f Down Down"},
    {"a double click on a name opens it", "F3", "Click(12,15) DoubleClick(12,15)",
     "A-f Down Down Enter"},
    {"the file name field", "F3 A-f", "Click(5,30)", "A-n"},
    {"Cancel in the file panel", "F3", "Click(19,38)", "A-c"},
    {"the file panel's key line", "F3", "Click(24,12)", "Tab"},
    // Help.
    {"a help link", "F1", "Click(9,10)", "Tab Tab Tab Enter"},
    {"the help window's wheel", "F1", "WheelDown(12,30)", "Down Down Down"},
    {"the help window's key line", "F1", "Click(24,60)", "Esc"},
};

// The screen a script ends on, run in the folder with club.txt.
testing_support::run_result run_in(const std::string& folder, const std::string& keys) {
    return run_axt({.keys = keys + " {dump}", .args = {"club.txt"}, .cwd = folder});
}

std::string screen_and_cursor(const testing_support::run_result& r) {
    if (r.dumps.empty()) return "no screen";
    const screen_dump& d = r.last();
    return d.all() + "\ncursor " + std::to_string(d.cursor_row) + "," + std::to_string(d.cursor_col);
}

void expect_same_screen(const mouse_case& c, const testing_support::run_result& by_mouse,
                        const testing_support::run_result& by_keys) {
    ASSERT_FALSE(by_mouse.dumps.empty()) << c.what << by_mouse.err;
    ASSERT_FALSE(by_keys.dumps.empty()) << c.what << by_keys.err;
    const screen_dump& m = by_mouse.last();
    const screen_dump& k = by_keys.last();
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(m.row(r), k.row(r)) << c.what << ", row " << r;
    EXPECT_TRUE(m.attr == k.attr) << c.what << ": the attributes differ";
    EXPECT_EQ(std::tie(m.cursor_row, m.cursor_col, m.shape_start, m.shape_end),
              std::tie(k.cursor_row, k.cursor_col, k.shape_start, k.shape_end))
        << c.what;
}

TEST(Mouse, EachEventLeavesTheScreenItsKeysLeave) {
    for (const mouse_case& c : cases) {
        const std::string folder = main_shell::club_folder();
        expect_same_screen(c, run_in(folder, c.before + " " + c.mouse),
                           run_in(folder, c.before + " " + c.keys));
        // The case shows something only where its keys change the screen.
        if (!c.keys.empty()) {
            EXPECT_NE(screen_and_cursor(run_in(folder, c.before)),
                      screen_and_cursor(run_in(folder, c.before + " " + c.keys)))
                << c.what << ": its keys change nothing here";
        }
    }
}

}  // namespace
