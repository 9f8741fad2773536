// The menu bar, its pull-downs and the commands they reach, through the real axt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"

using main_shell::run_axt;
using testing_support::screen_dump;

namespace {

const std::string key_line =
    " F1 Help  F2 Save  F3 Open  Del Blank Channel  ◄─┘ Edit  Alt-X Exit  F10 Menu";

// Row 24 while a menu entry is highlighted: its help text after the F1 key, to the row's end.
std::string menu_help(const std::string& text) {
    std::string row = " F1 Help │ " + text;
    int cells = 0;
    for (unsigned char c : row) cells += (c & 0xC0) != 0x80;
    return row + std::string(static_cast<std::size_t>(80 - cells), ' ');
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Runs the keys after a first dump of the start screen; the start screen comes first.
std::vector<screen_dump> dumps_of(const std::string& keys, int expected) {
    auto r = run_axt({.keys = "{dump} " + keys});
    EXPECT_FALSE(r.timed_out);
    EXPECT_GE(static_cast<int>(r.dumps.size()), expected + 1) << r.err;
    return r.dumps;
}

bool highlighted(const screen_dump& d, const screen_dump& start, int y, int x, int width) {
    const std::uint8_t hi = start.attr_at(16, 26);  // the splash text is in highlight
    for (int col = x - 1; col <= x + width; ++col)
        if (d.attr_at(y, col) != hi) return false;
    return true;
}

TEST(MenuBar, F10ThenEnterOrDownOpensTheFileMenuOnNew) {
    for (const char* open_key : {"Enter", "Down"}) {
        SCOPED_TRACE(open_key);
        auto d = dumps_of(std::string("F10 {dump} ") + open_key + " {dump} Esc {dump} A-x", 3);
        ASSERT_GE(d.size(), 4u);
        const screen_dump &start = d[0], &bar = d[1], &menu = d[2], &back = d[3];
        // The bar phase: File highlighted, nothing pulled down, its help on row 24.
        EXPECT_TRUE(highlighted(bar, start, 0, 2, 4));
        EXPECT_EQ(bar.row(24), menu_help("File management commands."));
        EXPECT_EQ(bar.at(2, 2, 3), start.at(2, 2, 3));
        // The File menu: window from (1, 0), 8 x 16, New highlighted.
        EXPECT_EQ(menu.at(1, 0, 1), "┌");
        EXPECT_EQ(menu.at(8, 15, 1), "┘");
        EXPECT_EQ(menu.at(2, 2, 3), "New");
        EXPECT_EQ(menu.at(3, 2, 12), "Open... <F3>");
        EXPECT_EQ(menu.at(4, 2, 12), "Save    <F2>");
        EXPECT_EQ(menu.at(5, 2, 10), "Save as...");
        EXPECT_EQ(menu.at(6, 0, 16), "├" + repeat("─", 14) + "┤");
        EXPECT_EQ(menu.at(7, 2, 12), "Exit <ALT-X>");
        EXPECT_TRUE(highlighted(menu, start, 2, 2, 12));
        EXPECT_FALSE(highlighted(menu, start, 3, 2, 12));
        EXPECT_EQ(menu.attr_at(3, 2), start.attr_at(0, 2));   // hot letter O in bold
        EXPECT_EQ(menu.attr_at(3, 10), start.attr_at(0, 2));  // the key hint in bold
        EXPECT_EQ(menu.attr_at(3, 3), start.attr_at(0, 0));
        EXPECT_EQ(menu.row(24), menu_help("Create a new channel table."));
        // Esc in a pull-down goes back to the main list, not to the bar.
        EXPECT_EQ(back.all(), start.all());
        EXPECT_EQ(back.attr, start.attr);
    }
}

TEST(MenuBar, EscOnTheBarDoesNothing) {
    auto d = dumps_of("F10 Esc {dump} A-x", 1);
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[1].all(), d[0].all());
    EXPECT_EQ(d[1].attr, d[0].attr);
}

TEST(MenuBar, LeftAndRightMoveAlongTheBarAndWrap) {
    auto d = dumps_of("F10 Left {dump} Right {dump} Right {dump} Esc A-x", 3);
    ASSERT_GE(d.size(), 4u);
    EXPECT_TRUE(highlighted(d[1], d[0], 0, 24, 4));  // File to Help
    EXPECT_FALSE(highlighted(d[1], d[0], 0, 2, 4));
    EXPECT_EQ(d[1].row(24), menu_help("Access online help."));
    EXPECT_EQ(d[1].at(2, 24, 12), d[0].at(2, 24, 12));  // nothing pulled down
    EXPECT_TRUE(highlighted(d[2], d[0], 0, 2, 4));      // Help to File
    EXPECT_TRUE(highlighted(d[3], d[0], 0, 8, 5));      // on to Radio
}

TEST(MenuBar, LettersAndAltKeysOpenTheirMenus) {
    struct bar_case {
        const char* keys;
        int y, x;
        const char* entry;
    };
    for (const bar_case& c : {bar_case{"F10 h", 2, 24, "Help on Help"},
                              bar_case{"F10 A-h", 2, 24, "Help on Help"},
                              bar_case{"F10 r", 2, 8, "Read"},
                              bar_case{"F10 O", 2, 15, "Printer Port..."},
                              bar_case{"A-r", 5, 8, "Information"},
                              bar_case{"A-o", 4, 15, "Protect..."}}) {
        SCOPED_TRACE(c.keys);
        auto d = dumps_of(std::string(c.keys) + " {dump} Esc A-x", 1);
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[1].at(c.y, c.x, static_cast<int>(std::string(c.entry).size())), c.entry);
    }
}

TEST(PullDown, UpAndDownWrapAndSkipTheSeparator) {
    struct move_case {
        const char* keys;
        int row;  // the highlighted entry's row
        const char* help;
    };
    for (const move_case& c :
         {move_case{"Up", 7, "Exit the AXT software package and return to DOS."},
          move_case{"Up Up", 5, "Save the current channel table under a new name."},
          move_case{"Down Down Down Down", 7, "Exit the AXT software package and return to DOS."},
          move_case{"Down Down Down Down Down", 2, "Create a new channel table."},
          move_case{"0x50E0", 3, "Locate and open a channel table."}}) {
        SCOPED_TRACE(c.keys);
        auto d = dumps_of(std::string("A-f ") + c.keys + " {dump} Esc A-x", 1);
        ASSERT_GE(d.size(), 2u);
        for (int row = 2; row <= 7; ++row)
            if (row != 6) {
                EXPECT_EQ(highlighted(d[1], d[0], row, 2, 12), row == c.row) << row;
            }
        EXPECT_EQ(d[1].row(24), menu_help(c.help));
    }
}

// The hot letter in either case, its Alt form and the entry's second key all choose at once.
TEST(PullDown, EveryKeyOfAnEntryChoosesItAtOnce) {
    for (const char* key : {"o", "O", "A-o", "F3"}) {
        SCOPED_TRACE(key);
        auto d = dumps_of(std::string("A-f ") + key + " {dump} Esc {dump} A-x", 2);
        ASSERT_GE(d.size(), 3u);
        EXPECT_TRUE(d[1].contains("OPEN FILE")) << d[1].all();
        EXPECT_EQ(d[1].at(2, 2, 3), d[0].at(2, 2, 3));  // the File menu has gone
        EXPECT_EQ(d[2].all(), d[0].all());
    }
}

TEST(PullDown, RightAndLeftMoveToTheNeighbourMenus) {
    auto d = dumps_of("A-o Right {dump} Right {dump} Left Left {dump} Esc {dump} A-x", 4);
    ASSERT_GE(d.size(), 5u);
    EXPECT_EQ(d[1].at(2, 24, 12), "Help on Help");
    EXPECT_TRUE(highlighted(d[1], d[0], 0, 24, 4));
    EXPECT_EQ(d[2].at(2, 2, 3), "New");                  // Help wraps to File
    EXPECT_EQ(d[2].at(2, 24, 12), d[0].at(2, 24, 12));   // the Help menu has gone
    EXPECT_EQ(d[3].at(2, 15, 15), "Printer Port...");   // File, Help, Options
    EXPECT_EQ(d[4].all(), d[0].all());
}

// Every choice but Exit returns to the main list; Exit leaves (the blank table asks nothing).
TEST(MenuSystem, OnlyExitEndsTheMainLoop) {
    struct choice_case {
        const char* keys;
        bool leaves;
    };
    for (const choice_case& c : {choice_case{"A-f x", true}, choice_case{"A-f A-x", true},
                                 choice_case{"F10 Enter Up Enter", true},
                                 choice_case{"A-f 0x2D00", true},
                                 choice_case{"A-f n", false}, choice_case{"F10 Esc", false},
                                 choice_case{"A-f Esc", false},
                                 choice_case{"A-o p Esc", false},
                                 choice_case{"A-o l Esc", false}}) {
        SCOPED_TRACE(c.keys);
        auto r = run_axt({.keys = std::string(c.keys) + " {dump} A-x"});
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, main_shell::farewell);
        EXPECT_EQ(r.dumps.size(), c.leaves ? 0u : 1u);
        if (!c.leaves && !r.dumps.empty()) {
            EXPECT_EQ(r.dumps[0].row(24).substr(0, key_line.size()), key_line);
        }
    }
}

TEST(MenuSystem, OptionsMenuLetterRChoosesProtectNotRadio) {
    auto d = dumps_of("A-o r {dump} Esc {dump} A-x", 2);
    ASSERT_GE(d.size(), 3u);
    EXPECT_TRUE(d[1].contains("Select protect option:")) << d[1].all();
    EXPECT_EQ(d[1].at(2, 8, 4), d[0].at(2, 8, 4));  // no Radio menu
    // The key line was back before the panel saved row 24, so it comes back after it.
    EXPECT_EQ(d[2].row(24), d[0].row(24));
    EXPECT_EQ(d[2].all(), d[0].all());
}

// New blanks the table only after the question; the title stays.
TEST(MenuSystem, NewOnAnEditedTableAsksFirst) {
    const std::string dir = main_shell::club_folder();
    auto r = run_axt({.keys = "Del y A-f n {dump} n {dump} A-f n {dump} y {dump} A-x",
                      .args = {"club.txt"},
                      .cwd = dir});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.dumps.size(), 4u);
    const std::string ch001 = main_shell::club_001;
    EXPECT_TRUE(r.dumps[0].contains(main_shell::not_saved)) << r.dumps[0].all();
    // The menu's help text has gone from row 24 before the question came up.
    EXPECT_EQ(r.dumps[0].row(24).substr(0, key_line.size()), key_line);
    EXPECT_TRUE(r.dumps[1].contains(ch001));
    EXPECT_FALSE(r.dumps[1].contains(main_shell::not_saved));
    EXPECT_TRUE(r.dumps[2].contains(main_shell::not_saved));
    EXPECT_FALSE(r.dumps[3].contains(ch001));
    EXPECT_TRUE(r.dumps[3].contains(main_shell::blank_001));
    EXPECT_EQ(r.dumps[3].at(1, 1, 50), r.dumps[1].at(1, 1, 50));  // the title stays
    EXPECT_EQ(r.status, 0) << r.err;  // the blank table leaves without a question
}

}  // namespace
