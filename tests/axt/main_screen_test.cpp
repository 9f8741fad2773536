// The main screen, the main loop's keys and the way out, through the real axt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

using main_shell::axt_run;
using main_shell::run_axt;
using testing_support::screen_dump;

namespace {

// The attributes of the painters come from the kit's colour table; they are read back from
// cells whose role is beyond doubt and then compared everywhere else.
struct screen_colours {
    std::uint8_t text, bold, highlight, border;
};

screen_colours colours_of(const screen_dump& d) {
    return {d.attr_at(0, 0), d.attr_at(0, 2), d.attr_at(16, 26), d.attr_at(5, 55)};
}

TEST(MainScreen, ShowsEveryPartOfTheStartScreen) {
    auto r = run_axt({.keys = "{dump} A-x"});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.dumps.size(), 1u);
    const screen_dump& d = r.dumps.front();
    const screen_colours c = colours_of(d);
    EXPECT_NE(c.text, c.bold);

    // Menu bar: the hot letters in bold, the rest in text, blanks to the end of the row.
    EXPECT_EQ(d.row(0), std::string("  File  Radio  Options  Help") + std::string(52, ' '));
    for (int col : {2, 8, 15, 24}) EXPECT_EQ(d.attr_at(0, col), c.bold) << col;
    for (int col : {3, 9, 16, 25, 79}) EXPECT_EQ(d.attr_at(0, col), c.text) << col;

    // Key line on row 24, the Enter key drawn as its three glyphs.
    const std::string keys =
        " F1 Help  F2 Save  F3 Open  Del Blank Channel  ◄─┘ Edit  Alt-X Exit  F10 Menu";
    EXPECT_EQ(d.row(24).substr(0, keys.size()), keys);
    EXPECT_EQ(d.attr_at(24, 1), c.bold);
    EXPECT_EQ(d.attr_at(24, 4), c.text);
    EXPECT_EQ(d.attr_at(24, 47), c.bold);  // the first glyph of the Enter key

    // Background: light shade in the highlight's colours exchanged.
    EXPECT_EQ(d.at(13, 0, 1), "░");
    EXPECT_EQ(d.at(23, 79, 1), "░");
    EXPECT_EQ(d.attr_at(13, 0), main_shell::exchanged(c.highlight));

    // Splash box: double lines, rings in the corners, the texts in highlight.
    EXPECT_EQ(d.at(15, 17, 1), "╔");
    EXPECT_EQ(d.at(22, 60, 1), "╝");
    for (auto [y, x] : {std::pair{16, 18}, {16, 59}, {21, 18}, {21, 59}}) {
        EXPECT_EQ(d.at(y, x, 1), "○") << y << "," << x;
        EXPECT_EQ(d.attr_at(y, x), c.highlight);
    }
    EXPECT_EQ(d.at(16, 26, 26), "EEPROM Programmer Software");
    EXPECT_EQ(d.at(17, 27, 23), "For EEPROM Writer QLB-5");
    EXPECT_EQ(d.at(19, 27, 28), "Version 1.00 (KT 520 series,");
    EXPECT_EQ(d.at(20, 27, 23), " , V series ALL Range )");
    EXPECT_NE(d.at(21, 23, 36).find("Orlune"), std::string::npos);
    EXPECT_EQ(d.attr_at(21, 23), c.highlight);
    EXPECT_EQ(d.attr_at(18, 40), c.highlight);

    // Status box with its labels in text and its values in bold.
    EXPECT_EQ(d.at(5, 55, 1), "┌");
    EXPECT_EQ(d.at(9, 78, 1), "┘");
    EXPECT_NE(d.at(5, 56, 22).find("STATUS"), std::string::npos);
    EXPECT_EQ(d.at(6, 56, 18), "Printer Port: LPT1");
    EXPECT_EQ(d.at(7, 56, 22), "LCD Display: Channel  ");
    EXPECT_EQ(d.at(8, 56, 12), "Protect: Yes");
    EXPECT_EQ(d.attr_at(6, 56), c.text);
    for (auto [y, x] : {std::pair{6, 70}, {7, 69}, {8, 65}}) EXPECT_EQ(d.attr_at(y, x), c.bold);

    // Main dialog: titled UNTITLED, the column heading, the first blank rows.
    EXPECT_NE(d.at(1, 1, 50).find("UNTITLED"), std::string::npos);
    EXPECT_EQ(d.at(2, 2, 48), " Channel │ Frequency │  Offset  │ CTCSS │ Tone  ");
    EXPECT_TRUE(d.contains(main_shell::blank_000));
    EXPECT_TRUE(d.contains(main_shell::blank_001));
}

// The list box over the 200 rows: screen rows 3 to 11, text from column 3, the cursor on the
// selected row. Moving past the ninth row scrolls; a typed number selects its channel.
TEST(MainScreen, ListScrollsAndTypedNumberSelectsItsChannel) {
    std::string downs;
    for (int i = 0; i < 25; ++i) downs += "Down ";
    auto r = run_axt({.keys = "{dump} " + downs + "{dump} \"123\" {dump} A-x"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    struct view_case {
        int dump, top_channel, selected_channel;
    };
    for (const view_case& c : {view_case{0, 0, 0}, view_case{1, 17, 25}, view_case{2, 115, 123}}) {
        SCOPED_TRACE(c.dump);
        const screen_dump& d = r.dumps[static_cast<std::size_t>(c.dump)];
        for (int row = 0; row < 9; ++row) {
            char number[16];
            std::snprintf(number, sizeof number, "  %03d   ", c.top_channel + row);
            EXPECT_EQ(d.at(3 + row, 3, 9), std::string(number) + "│") << row;
        }
        const int selected_row = 3 + c.selected_channel - c.top_channel;
        EXPECT_EQ(d.cursor_row, selected_row);
        EXPECT_NE(d.attr_at(selected_row, 3), r.dumps[0].attr_at(4, 3));
        for (int row = 3; row <= 11; ++row) {
            if (row == selected_row) continue;
            EXPECT_EQ(d.attr_at(row, 3), r.dumps[0].attr_at(4, 3)) << row;
        }
    }
}

// The real terminal shows what the scripted back end dumps, cell for cell.
TEST(MainScreen, TheTerminalShowsTheSameStartScreen) {
    auto r = run_axt({.keys = "{dump} A-x"});
    ASSERT_EQ(r.dumps.size(), 1u);
    const std::string program_dir = main_shell::private_program_dir();
    testing_support::tmux_session t(program_dir + "axt", testing_support::make_temp_dir(),
                                    {{"AXT_LPT1", "none"}, {"AXT_LPT2", "none"},
                                     {"AXT_LPT3", "none"}, {"AXT_TEST_CLOCK", "1"}});
    // Rows without their trailing blanks, as the pane gives them.
    const auto rows_of = [](const std::string& screen) {
        std::vector<std::string> rows;
        std::size_t at = 0;
        for (int row = 0; row < 25; ++row) {
            const std::size_t end = screen.find('\n', at);
            std::string line = screen.substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? screen.size() : end + 1;
            line.erase(line.find_last_not_of(' ') + 1);
            rows.push_back(line);
        }
        return rows;
    };
    std::string dumped;
    for (int row = 0; row < 25; ++row) dumped += r.dumps[0].row(row) + "\n";
    const std::vector<std::string> want = rows_of(dumped);
    // The terminal may still be taking in the first refresh: wait for the whole screen.
    std::vector<std::string> shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        shown = rows_of(t.screen());
        if (shown == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(shown[row], want[row]) << "row " << row;
    t.send({"M-x"});
    EXPECT_TRUE(t.wait_exit());
}

// The README shows the start screen on the sample channel file as a capture: it stays the
// screen the program draws.
TEST(MainScreen, TheReadmeShowsTheStartScreenOfTheSample) {
    const std::string dir = testing_support::make_temp_dir();
    testing_support::write_file(dir + "/club.txt",
                                testing_support::read_file(testing_support::src_dir() + "/samples/club.txt"));
    auto r = run_axt({.keys = "{dump} A-x", .args = {"club.txt"}, .cwd = dir});
    ASSERT_EQ(r.dumps.size(), 1u);

    const std::string readme = testing_support::read_file(testing_support::src_dir() + "/README.md");
    const std::size_t section = readme.find("## The main screen");
    ASSERT_NE(section, std::string::npos);
    const std::size_t begin = readme.find("```\n", section);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = readme.find("```\n", begin + 4);
    ASSERT_NE(end, std::string::npos);
    const std::string capture = readme.substr(begin + 4, end - begin - 4);

    std::string drawn;
    for (int row = 0; row < 25; ++row) {
        std::string line = r.dumps[0].row(row);
        line.erase(line.find_last_not_of(' ') + 1);
        drawn += line + "\n";
    }
    EXPECT_EQ(capture, drawn);
}

TEST(MainScreen, AltXOnABlankTableLeavesAtOnce) {
    auto r = run_axt({.keys = "A-x"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, main_shell::farewell);
    for (const auto& d : r.dumps) EXPECT_FALSE(d.contains(main_shell::not_saved));
}

TEST(MainScreen, EscInTheListChangesNothing) {
    auto r = run_axt({.keys = "Down {dump} Esc Esc {dump} A-x"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0].all(), r.dumps[1].all());
    EXPECT_EQ(r.dumps[0].attr, r.dumps[1].attr);
}

// Enter edits the selected channel: the row counted from 1, the channel from 0.
TEST(MainScreen, EnterEditsTheSelectedChannel) {
    auto r = run_axt({.keys = "Down Down Enter {dump}"});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.dumps.size(), 1u);
    EXPECT_TRUE(r.dumps.front().contains("Channel Number: 002")) << r.dumps.front().all();
}

// Both Del keys reach the blank command for the selected channel.
TEST(MainScreen, DelAndKeypadDelBlankTheSelectedChannel) {
    struct del_case {
        const char* keys;
        const char* row_000;
        const char* row_001;
    };
    for (const del_case& c : {del_case{"Del y", main_shell::blank_000, main_shell::club_001},
                              del_case{"Down KP-Del y", main_shell::club_000, main_shell::blank_001},
                              del_case{"Down Del Esc", main_shell::club_000, main_shell::club_001}}) {
        SCOPED_TRACE(c.keys);
        auto r = run_axt({.keys = std::string(c.keys) + " {dump} Esc",
                          .args = {"club.txt"},
                          .cwd = main_shell::club_folder()});
        ASSERT_FALSE(r.timed_out);
        ASSERT_GE(r.dumps.size(), 1u);
        EXPECT_TRUE(r.dumps[0].contains(c.row_000)) << r.dumps[0].all();
        EXPECT_TRUE(r.dumps[0].contains(c.row_001));
    }
}

TEST(MainScreen, OnlyTheFirstArgumentIsOpened) {
    const std::string dir = main_shell::club_folder();
    auto r = run_axt({.keys = "{dump} A-x", .args = {"club.txt", "missing.txt", "x"}, .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 1u);
    const screen_dump& d = r.dumps.front();
    EXPECT_TRUE(d.contains(main_shell::club_000)) << d.all();
    EXPECT_EQ(d.at(1, 1, 50).find("UNTITLED"), std::string::npos);
    // An opened table is a saved one: Alt-X asks nothing.
    for (const auto& s : r.dumps) EXPECT_FALSE(s.contains(main_shell::not_saved));
    EXPECT_EQ(r.out, main_shell::farewell);
}

// An edited table asks before leaving: No keeps the program and the table as they were,
// Yes leaves.
TEST(MainScreen, ExitAfterAnEditAsksFirst) {
    const std::string dir = main_shell::club_folder();
    auto r = run_axt({.keys = "Del y A-x {dump} n {dump} A-x {dump} y",
                      .args = {"club.txt"},
                      .cwd = dir});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.dumps.size(), 3u);
    EXPECT_TRUE(r.dumps[0].contains(main_shell::not_saved)) << r.dumps[0].all();
    EXPECT_FALSE(r.dumps[1].contains(main_shell::not_saved));
    EXPECT_TRUE(r.dumps[1].contains(main_shell::blank_000));
    EXPECT_TRUE(r.dumps[1].contains(main_shell::club_001));
    EXPECT_TRUE(r.dumps[2].contains(main_shell::not_saved));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, main_shell::farewell);
}

// On the real terminal: the user's screen comes back, with the farewell line below it.
TEST(MainScreen, LeavingRestoresTheTerminalAndSaysFarewell) {
    const std::string program_dir = main_shell::private_program_dir();
    const std::string dir = testing_support::make_temp_dir();
    testing_support::tmux_session t("echo before-axt; " + program_dir + "axt; echo status=$?",
                                    dir, {{"AXT_LPT1", "none"}, {"AXT_TEST_CLOCK", "1"}});
    ASSERT_TRUE(t.wait_for("EEPROM Programmer Software")) << t.screen();
    EXPECT_EQ(t.screen().find("before-axt"), std::string::npos);
    t.send({"M-x"});
    ASSERT_TRUE(t.wait_for("status=0")) << t.screen();
    const std::string s = t.screen();
    EXPECT_NE(s.find("Thank-you for using Orlune products!\nstatus=0"), std::string::npos) << s;
    EXPECT_NE(s.find("before-axt"), std::string::npos) << s;
    EXPECT_EQ(s.find("EEPROM Programmer Software"), std::string::npos) << s;
}

struct config_case {
    const char* name;
    const char* bytes;  // nullptr: no AXT.CFG at all
    std::size_t size;
    const char* shown;
};

class MainScreenConfig : public ::testing::TestWithParam<config_case> {};

TEST_P(MainScreenConfig, StatusBoxShowsItsPort) {
    const config_case& c = GetParam();
    const std::string program_dir = main_shell::private_program_dir();
    if (c.bytes)
        testing_support::write_file(program_dir + "AXT.CFG", std::string(c.bytes, c.size));
    auto r = run_axt({.keys = "{dump} A-x", .program_dir = program_dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps.front().at(6, 70, 4), c.shown);
    // Reading never rewrites the file.
    if (c.bytes) {
        EXPECT_EQ(testing_support::read_file(program_dir + "AXT.CFG"), std::string(c.bytes, c.size));
    }
}

#define CFG(name, text, shown) config_case{name, text, sizeof(text) - 1, shown}
INSTANTIATE_TEST_SUITE_P(
    Cases, MainScreenConfig,
    ::testing::Values(CFG("lpt2", "Default Printer Port: LPT2\r\n", "LPT2"),
                      CFG("lpt3_then_text", "Default Printer Port: LPT3 (adapter)\r\n", "LPT3"),
                      CFG("lpt2_bare_lf", "Default Printer Port: LPT2\n", "LPT2"),
                      CFG("lpt2_no_eol", "Default Printer Port: LPT2", "LPT2"),
                      CFG("lpt7", "Default Printer Port: LPT7\r\n", "LPT1"),
                      CFG("prefix_only", "Default Printer Port: LPT\r\n", "LPT1"),
                      CFG("serial_port", "Default Printer Port: COM1\r\n", "LPT1"),
                      CFG("lower_case", "default printer port: lpt2\r\n", "LPT1"),
                      CFG("second_line", "\r\nDefault Printer Port: LPT2\r\n", "LPT1"),
                      CFG("empty", "", "LPT1"),
                      CFG("binary", "\x00\xff\x1a\x80" "Default Printer Port: LPT3", "LPT1"),
                      config_case{"missing", nullptr, 0, "LPT1"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef CFG

}  // namespace
