// Buttons, radio sets and the standard panels driven by scripted keys, and the key helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"
#include "tests/support/kit_child.h"
#include "tests/support/tmux.h"

using kit_testing::attrs;
using kit_testing::child_result;
using kit_testing::run_kit;

namespace {

// Key words have 16 bits, hence four digits. A colour attribute comes out with "00" in front,
// which the button test cuts off with substr(2) to match attrs().
std::string hex(unsigned word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", word);
    return text;
}

bool same_screen(const testing_support::screen_dump& a, const testing_support::screen_dump& b) {
    return a.text == b.text && a.attr == b.attr;
}

}  // namespace

TEST(KitKeys, ToaltTurnsLettersAndDigitsIntoTheirAltWords) {
    // Letters of either case and digits change; Enter, Space, '-', a cursor key and a key that
    // already is an Alt word must come back as they were.
    const std::array<std::pair<std::uint16_t, std::uint16_t>, 12> cases = {{
        {typed_key('o'), alt_key('O')}, {typed_key('O'), alt_key('O')},
        {typed_key('a'), alt_key('A')}, {typed_key('z'), alt_key('Z')},
        {typed_key('1'), alt_key('1')}, {typed_key('9'), alt_key('9')},
        {typed_key('0'), alt_key('0')}, {key_enter, key_enter},
        {alt_key('F'), alt_key('F')},   {typed_key('-'), typed_key('-')},
        {cursor_block_key(key_up), cursor_block_key(key_up)}, {key_space, key_space},
    }};
    for (auto [key, alt] : cases) EXPECT_EQ(hex(toalt(key)), hex(alt)) << hex(key);
}

TEST(KitKeys, Membership) {
    // is_member() returns the place in the list counted from 1, which leaves 0 for "not there": F1
    // gives 1 and Esc gives 3.
    const std::uint16_t list[] = {key_f1, key_enter, key_esc};
    EXPECT_EQ(is_member(key_f1, list, 3), 1);
    EXPECT_EQ(is_member(key_esc, list, 3), 3);
    // The count limits the search: Esc is third, so it is not found among the first two.
    EXPECT_EQ(is_member(key_esc, list, 2), 0);
    EXPECT_EQ(is_member(key_up, list, 3), 0);
    EXPECT_EQ(is_member(key_f1, nullptr, 3), 0);
}

TEST(KitButton, PressesArrowsCriticalKeysAndLettersAsAltKeys) {
    struct button_case {
        const char* keys;
        std::uint16_t result;
    };
    // Space, Enter and the keypad's Enter all press the button and give key_space. Arrows end the
    // wait although they are not in keys, while f and F do so because Alt-F is.
    const button_case cases[] = {
        {"Space", key_space}, {"Enter", key_space}, {"KP-Enter", key_space}, {"Up", key_up},
        {"0x48E0", cursor_block_key(key_up)}, {"Left", key_left},
        {"0x4DE0", cursor_block_key(key_right)}, {"Down", key_down},
        {"Esc", key_esc}, {"Tab", key_tab}, {"f", alt_key('F')}, {"F", alt_key('F')},
        {"A-F", alt_key('F')},
        {"x F5 Home A-X BS Tab", key_tab},  // neither critical nor arrows: swallowed
    };
    const std::uint16_t keys[] = {key_esc, key_f1, key_tab, alt_key('F')};
    for (const auto& c : cases) {
        auto r = run_kit(c.keys, [&](std::string& log) {
            clear_screen();
            dialog_handle d = create_dialog(5, 5, 8, 30, "", keys, 4);
            button_handle b = create_button(d, 2, 3, "OK|<ENTER>|");
            log = hex(dialog_button(b));
            remove_button(b);
            remove_dialog(d);
        });
        EXPECT_EQ(r.status, 0) << c.keys << r.err;
        EXPECT_EQ(r.log, hex(c.result)) << c.keys;
    }
}

TEST(KitButton, FocusedLookWhileWaitingPlainLookAfter) {
    // The code dumps before and after dialog_button(), and the script's {dump} falls between them
    // while the button waits, so dumps 0, 1 and 2 are plain, focused and plain again.
    auto r = run_kit("{dump} Space", [](std::string&) {
        clear_screen();
        dialog_handle d = create_dialog(5, 5, 8, 30, "", nullptr, 0);
        button_handle b = create_button(d, 2, 3, "OK|<ENTER>|");
        term_dump();
        dialog_button(b);
        term_dump();
    });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    auto plain = hex(r.colours.button_color).substr(2), bold = hex(r.colours.button_bold_color).substr(2);
    auto focus = hex(r.colours.button_focus_color).substr(2),
         focus_bold = hex(r.colours.button_focus_bold_color).substr(2);
    // The dialog at 5, 5 and the button at 2, 3 inside it give row 7, column 8. The bars are not
    // drawn; they set what lies between them in bold, so of the cells O, K and < the third is
    // bold.
    EXPECT_EQ(r.dumps[0].at(7, 8, 9), "OK<ENTER>");
    EXPECT_EQ(attrs(r.dumps[0], 7, 8, 3), plain + plain + bold);
    EXPECT_EQ(attrs(r.dumps[1], 7, 8, 3), focus + focus + focus_bold);
    EXPECT_EQ(r.dumps[1].cursor_row, 7);
    EXPECT_EQ(r.dumps[1].cursor_col, 8);
    EXPECT_EQ(attrs(r.dumps[2], 7, 8, 3), plain + plain + bold);
}

namespace {

// The bars mark the hot letters N, T and S. The Alt word of each is in ctcss_keys, so typing the
// letter both chooses and ends the set.
const radio_handle ctcss_choices[] = {
    {1, 1, "|N|one"}, {2, 1, "|T|one"}, {3, 1, "Tone / Tone |S|quelch"}};
const std::uint16_t ctcss_keys[] = {key_enter,    key_esc,      key_tab,
                                    alt_key('N'), alt_key('T'), alt_key('S')};

child_result run_ctcss(const std::string& keys, int start) {
    return run_kit(keys, [start](std::string& log) {
        clear_screen();
        dialog_handle d = create_dialog(14, 14, 9, 51, "", ctcss_keys, 6);
        int selected = start;
        radioset_handle r = create_radioset(d, 5, 3, 3, 23, ctcss_choices, 3, &selected);
        std::uint16_t key = dialog_radioset(r);
        log = std::to_string(selected) + " " + hex(key);
        remove_radioset(r);
        remove_dialog(d);
    });
}

}  // namespace

TEST(KitRadioSet, ArrowsMoveLettersChooseAndCriticalKeysEnd) {
    struct radio_case {
        int start;
        const char* keys;
        const char* outcome;  // selection and key that ended the set
    };
    // From 2, the keys Left, Left, Up go to 1, 3 and 2: they step back and wrap at the first
    // choice. Down, Right and Space step forward, and Right on 3 gives 1. The second word is the
    // key that ended the set, so "t" gives 1400, the word for Alt-T.
    const radio_case cases[] = {
        {1, "Down Enter", "2 1C0D"},
        {1, "Space Space Tab", "3 0F09"},
        {1, "Up Enter", "3 1C0D"},
        {1, "0x50E0 0x4DE0 Esc", "3 011B"},
        {2, "Left 0x4BE0 0x48E0 Enter", "2 1C0D"},
        {3, "Right Enter", "1 1C0D"},
        {1, "t", "2 1400"},
        {1, "S", "3 1F00"},
        {3, "A-N", "1 3100"},
        {1, "x F5 Home PgDn BS Enter", "1 1C0D"},
        {7, "Enter", "1 1C0D"},  // a selection out of range starts on the first choice
    };
    for (const auto& c : cases) {
        auto r = run_ctcss(c.keys, c.start);
        EXPECT_EQ(r.status, 0) << c.keys << r.err;
        EXPECT_EQ(r.log, c.outcome) << c.keys;
    }
}

TEST(KitRadioSet, HotKeyThatIsNotCriticalOnlyMovesTheChoice) {
    const radio_handle ports[] = {{1, 1, "Printer Port |1| (LPT1)"},
                                  {2, 1, "Printer Port |2| (LPT2)"},
                                  {3, 1, "Printer Port |3| (LPT3)"}};
    const std::uint16_t keys[] = {key_enter, alt_key('1'), alt_key('3')};  // Alt-2 left out on purpose
    // Typing 2 moves the choice but does not end the set, so {dump} still sees it waiting. The Alt
    // word of 3 is in keys, so 3 ends it with 7A00.
    auto r = run_kit("2 {dump} 3", [&](std::string& log) {
        clear_screen();
        dialog_handle d = create_dialog(7, 22, 10, 35, "PRINTER PORT", keys, 3);
        int selected = 1;
        radioset_handle set = create_radioset(d, 3, 5, 3, 8, ports, 3, &selected);
        std::uint16_t key = dialog_radioset(set);
        log = std::to_string(selected) + " " + hex(key);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.log, "3 7A00");
    const auto& d = r.dumps.at(0);
    EXPECT_EQ(d.at(10, 27, 25), "( ) Printer Port 1 (LPT1)");
    EXPECT_EQ(d.at(11, 27, 25), "(•) Printer Port 2 (LPT2)");
    EXPECT_EQ(d.attr_at(11, 28), r.colours.radio_focus_color);
    // Column 44 is the hot digit: the set starts at 22 + 5 = 27, and "(•) Printer Port " takes 17
    // columns.
    EXPECT_EQ(d.attr_at(11, 44), r.colours.radio_bold_color);
    EXPECT_EQ(d.attr_at(10, 27), r.colours.radio_color);
    EXPECT_EQ(d.cursor_row, 11);
    EXPECT_EQ(d.cursor_col, 28);
}

TEST(KitRadioSet, ChoicesSitAtTheirPlacesInTheSetArea) {
    auto r = run_ctcss("Enter", 2);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dumps.at(0);  // the final dump comes after the dialog is gone
    EXPECT_EQ(d.row(19), std::string(80, ' '));
    auto during = run_ctcss("{dump} Enter", 2).dumps.at(0);
    // The dialog at 14, 14 and the set at 5, 3 give row 19, column 17. The set is 23 columns wide:
    // the third choice fills it exactly and the first is padded with blanks.
    EXPECT_EQ(during.at(19, 17, 23), "( ) None               ");
    EXPECT_EQ(during.at(20, 17, 8), "(•) Tone");
    EXPECT_EQ(during.at(21, 17, 23), "( ) Tone / Tone Squelch");
}

namespace {

child_result run_question(const std::string& keys, const std::string& message = "Blank Channel?") {
    return run_kit(keys, [message](std::string& log) {
        help_file = testing_support::bin_dir() + "/ORLUNEKT.HLP";
        clear_screen();
        // Alt-X is critical for the outer dialog alone, so it can show whether the panel keeps its
        // keys apart and puts the old ones back.
        const std::uint16_t outer[] = {alt_key('X')};
        dialog_handle main = create_dialog(1, 1, 12, 50, "UNTITLED", outer, 1);
        // With two {dump}s in the script, dump 0 is this one, 1 and 2 show the panel, 3 is taken
        // after it has closed and 4 at the end of the run.
        term_dump();
        int answer = confirmation_panel(8, message);
        term_dump();
        // The size is checked as well, because Alt-X could be critical again with some of the
        // panel's keys still in the list.
        const bool back = is_critical(alt_key('X')) && critical_keys().size() == 1;
        log = std::to_string(answer) + (back ? " keys back" : " keys lost");
        remove_dialog(main);
    });
}

}  // namespace

TEST(KitConfirmation, AnswersFromKeysAndButtons) {
    struct answer_case {
        const char* keys;
        int yes;
    };
    // Yes, No and Help form a ring that starts on Yes. Three Tabs come back to Yes; two
    // Shift-Tabs, or Left and Up, pass Help and stop on No. In the last case Alt-X belongs to the
    // dialog behind and is ignored.
    const answer_case cases[] = {
        {"Enter", 1},       {"Space", 1},         {"y", 1},          {"Y", 1},
        {"A-Y", 1},         {"n", 0},             {"N", 0},          {"A-N", 0},
        {"Esc", 0},         {"Tab Enter", 0},     {"Right Space", 0}, {"Tab Tab Tab Enter", 1},
        {"S-Tab S-Tab Enter", 0}, {"0x4BE0 Up Enter", 0}, {"x F5 A-X Home y", 1},
    };
    for (const auto& c : cases) {
        auto r = run_question(c.keys);
        EXPECT_EQ(r.status, 0) << c.keys << r.err;
        EXPECT_EQ(r.log, std::to_string(c.yes) + " keys back") << c.keys;
    }
}

TEST(KitConfirmation, AsksWithFocusOnYesAndPutsTheScreenBack) {
    auto r = run_question("{dump} Tab {dump} n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u);
    const auto& d = r.dumps[1];
    std::string all = d.all();
    int message_row = -1;
    for (int row = 8; row < 16; ++row)
        if (d.row(row).find("Blank Channel?") != std::string::npos) message_row = row;
    ASSERT_EQ(message_row, 10) << all;
    auto yes = d.row(12).find("Yes");
    ASSERT_NE(yes, std::string::npos) << all;
    EXPECT_NE(d.row(12).find("No"), std::string::npos);
    EXPECT_NE(d.row(12).find("Help"), std::string::npos);
    EXPECT_EQ(d.cursor_row, 12);
    int yes_col = d.cursor_col + 1;  // the button starts with a blank
    EXPECT_EQ(d.at(12, yes_col, 3), "Yes");
    // This looks at the 'e' and not the 'Y', since a hot letter may have a bold colour of its own.
    EXPECT_EQ(d.attr_at(12, yes_col + 1), r.colours.button_focus_color);
    const auto& after_tab = r.dumps[2];
    EXPECT_EQ(after_tab.attr_at(12, yes_col + 1), r.colours.button_color);
    EXPECT_EQ(after_tab.at(after_tab.cursor_row, after_tab.cursor_col + 1, 2), "No");
    EXPECT_TRUE(same_screen(r.dumps[3], r.dumps[0])) << r.dumps[3].all();
}

TEST(KitConfirmation, LongMessageIsCutAt68Characters) {
    // The message has 68 + 4 = 72 characters. A cut before 68 would break the run of m's that is
    // looked for below.
    std::string message(68, 'm');
    message += "TAIL";
    auto r = run_question("{dump} y", message);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.dumps.at(1).row(10).find(std::string(68, 'm')), std::string::npos);
    EXPECT_FALSE(r.dumps.at(1).contains("TAIL"));
}

TEST(KitConfirmation, HelpOpensAndReturnsToTheQuestion) {
    // The help opens through F1, or with two Tabs to the Help button and Space. Esc must leave
    // just the help, so that y can still answer the question.
    for (const char* keys : {"F1 {dump} Esc {dump} y", "Tab Tab Space {dump} Esc {dump} y"}) {
        auto r = run_question(keys);
        ASSERT_EQ(r.status, 0) << keys << r.err;
        EXPECT_EQ(r.log, "1 keys back") << keys;
        ASSERT_EQ(r.dumps.size(), 5u) << keys;
        EXPECT_FALSE(same_screen(r.dumps[1], r.dumps[2])) << keys << ": no help shown";
        EXPECT_TRUE(r.dumps[2].contains("Blank Channel?")) << keys;
        EXPECT_TRUE(same_screen(r.dumps[3], r.dumps[0])) << keys;
    }
}

TEST(KitErrorPanel, ShowsMessageAndGoesOnAtAnyKey) {
    for (const char* key : {"x", "Esc", "Enter", "A-X", "F10", "0x48E0"}) {
        auto r = run_kit(std::string("{dump} ") + key, [](std::string& log) {
            clear_screen();
            // Visible text and a known cursor place and shape give the panel something to put
            // back; on a blank screen the comparison would prove less.
            put_text(10, 0, std::string(80, '#'), 0x17, 0x17);
            my_gotoyx(3, 4);
            set_insert_cursor();
            term_dump();
            error_panel("Invalid Data; Channel 12");
            log = "back";
        });
        ASSERT_EQ(r.status, 0) << key << r.err;
        EXPECT_EQ(r.log, "back") << key;
        ASSERT_EQ(r.dumps.size(), 3u) << key;
        const auto& shown = r.dumps[1];
        EXPECT_TRUE(shown.contains("Invalid Data; Channel 12")) << key;
        EXPECT_TRUE(shown.contains("<Press ANY key to continue>")) << key;
        EXPECT_TRUE(shown.shape_start & 0x20) << key << ": the cursor is hidden";
        EXPECT_TRUE(same_screen(r.dumps[2], r.dumps[0])) << key;
        EXPECT_EQ(r.dumps[2].shape_start, 6);
        EXPECT_EQ(r.dumps[2].cursor_row, 3);
    }
}

TEST(KitErrorPanel, MessageInErrorColourCutAt68) {
    std::string message = std::string(68, 'e') + "TAIL";
    auto r = run_kit("{dump} x", [&](std::string&) {
        clear_screen();
        error_panel(message);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dumps.at(0);
    EXPECT_FALSE(d.contains("TAIL"));
    // The test searches for the message instead of fixing its row. If it is not found, row stays
    // -1 and the assert stops before it is used as an index.
    int row = -1;
    for (int i = 0; i < 25; ++i)
        if (d.row(i).find(std::string(68, 'e')) != std::string::npos) row = i;
    ASSERT_GE(row, 0) << d.all();
    auto col = static_cast<int>(d.row(row).find('e'));
    EXPECT_EQ(d.attr_at(row, col), r.colours.error_color);
}

TEST(KitErrorPanel, WithoutATerminalTheMessageGoesToStderr) {
    // This runs in the test process itself and not through run_kit(). With a terminal open the
    // panel would be drawn there, so the condition is checked first.
    ASSERT_FALSE(term_is_open());
    testing::internal::CaptureStderr();
    error_panel("Cannot Open File For Output");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot Open File For Output\n");
}

TEST(KitFatal, AssertFailRestoresTheTerminalReportsAndFails) {
    auto r = run_kit("", [](std::string&) { pcua_assertfail("Screen Library", "CHANNEL", 217); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Screen Library"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("CHANNEL"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("217"), std::string::npos) << r.err;
}

// The same test plays two parts: run normally it starts itself on a real terminal under tmux;
// there (AXT_KIT_DRIVER set) it brings the kit up on the terminal and fails fatally.
TEST(KitFatal, AssertFailOnARealTerminalPutsTheTerminalBack) {
    // The driver part ends inside pcua_assertfail() with status 1 and does not get to the code
    // below, which would start another session from inside the first.
    if (std::getenv("AXT_KIT_DRIVER")) {
        unsetenv("AXT_KEYS");
        init_pcua(2);
        window_handle w = create_window(5, 10, 5, 30, 0x1F, 0x1F, 0x17, "KIT DRIVER", 1, 2, 0, 1);
        // Holds the window on screen until the outer part has seen it and sends x.
        my_getch();
        pcua_assertfail("Screen Library", "CHANNEL", 217);
    }
    // On Linux this link leads to the running test binary, so the session starts the same program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string dir = testing_support::make_temp_dir();
    // The driver's stdout is dropped to keep gtest's own lines off the screen, while stderr still
    // reaches the terminal with the fatal message. The last echo prints the exit status that
    // wait_for() looks for.
    testing_support::tmux_session t(
        "echo before-driver; " + self +
            " --gtest_filter=KitFatal.AssertFailOnARealTerminalPutsTheTerminalBack >/dev/null;"
            " echo status=$?",
        dir, {{"AXT_KIT_DRIVER", "1"}});
    ASSERT_TRUE(t.wait_for("KIT DRIVER")) << t.screen();
    EXPECT_EQ(t.screen().find("before-driver"), std::string::npos) << "the kit uses its own screen";
    t.send({"x"});
    ASSERT_TRUE(t.wait_for("status=1")) << t.screen();
    const std::string s = t.screen();
    EXPECT_NE(s.find("before-driver"), std::string::npos) << s;
    // "status=1" must stand at the very start of the line after the message, which shows that a
    // newline returns to the first column again.
    EXPECT_NE(s.find("Screen Library: unrecoverable error in module CHANNEL, line 217\nstatus=1"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("KIT DRIVER"), std::string::npos) << s;
    // The overload with an error_code reports failure without throwing, so a folder that cannot be
    // deleted does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
