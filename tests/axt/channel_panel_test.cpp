// The channel edit panel and the blank command, through the real axt in scripted runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"

using testing_support::screen_dump;

namespace {

// Screen positions of the panel at (14, 14): fields, the group's three choices, the tone
// list and the three buttons.
constexpr int frequency_row = 15, offset_row = 16, field_col = 26;
// The three choices stand on consecutive rows, 19 to 21, so choice n is on row 19 + n - 1.
constexpr int first_choice_row = 19, choice_col = 17;
// The buttons share a column and stand two rows apart, which lets the cursor row alone tell them
// apart.
constexpr int ok_row = 16, cancel_row = 18, help_row = 20, button_col = 51;

// The row as the screen dump gives it, with the column line as a UTF-8 character and not as the
// single byte of the table.
constexpr const char* blank_023 = "  023   │           │          │       │      ";
constexpr const char* range_message = "Range: 10.0000-999.9950 in 5/12.5KHz Steps";

// The source tree: AXT_SRC, or else the tree this file lies in.
std::string source_root() {
    // The path is cut at the last "/tests/", so a folder of that name higher up in the path does
    // not shorten it too early.
    if (std::getenv("AXT_SRC")) return testing_support::src_dir();
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/"));
}

// Makes a temporary folder with a copy of the sample, so that a run that saves cannot change the
// file in the source tree. The check is an EXPECT because ASSERT can be used only in functions
// that return void.
std::string club_folder() {
    const std::string dir = testing_support::make_temp_dir();
    const std::string sample = source_root() + "/samples/club.txt";
    EXPECT_TRUE(testing_support::file_exists(sample)) << sample;
    testing_support::write_file(dir + "/club.txt", testing_support::read_file(sample));
    return dir;
}

// Runs axt with a key script and returns its dumps and exit status. In the script a quoted text is
// typed, A- and S- stand for Alt and Shift, and {dump} records the screen at that moment, so the
// dumps are numbered in the order of the script. A timeout or a status other than 0 or 3 fails the
// calling test here.
testing_support::run_result run(const std::string& keys, bool with_club = false) {
    main_shell::axt_run r;
    r.keys = keys;
    if (with_club) {
        // The file is named relative to the working directory, so the folder and the argument have
        // to be set together.
        r.cwd = club_folder();
        r.args = {"club.txt"};
    }
    auto result = main_shell::run_axt(r);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.status == 0 || result.status == 3)
        << "status " << result.status << ": " << result.err;
    return result;
}

// Eight cells take in the leading zero of "040.0000"; the same width covers the sign column of an
// offset.
std::string frequency_of(const screen_dump& d) { return d.at(frequency_row, field_col, 8); }
std::string offset_of(const screen_dump& d) { return d.at(offset_row, field_col, 8); }
bool panel_open(const screen_dump& d) { return d.contains("Channel Number: "); }

// The marked CTCSS choice, 1..3, or 0.
int marked_choice(const screen_dump& d) {
    for (int i = 0; i < 3; ++i)
        if (d.at(first_choice_row + i, choice_col, 3) == "(•)") return i + 1;
    // No mark found. Choices count from 1, so this cannot be mistaken for one of them.
    return 0;
}

// The selected text stays empty when no single row stands out, so a comparison with a tone then
// fails.
struct tone_view {
    std::vector<std::string> visible;
    std::string selected;
};

// The tones the list box shows and the one drawn unlike the others.
tone_view tones_of(const screen_dump& d) {
    tone_view v;
    std::vector<std::uint8_t> attrs;
    // The scanned rows may hold more than tones. A tone is five bytes with its point in the
    // fourth, as in " 67.0" and "100.0"; a cell with a multi-byte frame character makes the text
    // longer and is dropped by the size test.
    for (int r = 17; r <= 22; ++r) {
        const std::string cells = d.at(r, 43, 5);
        if (cells.size() == 5 && cells[3] == '.') {
            v.visible.push_back(cells);
            attrs.push_back(d.attr_at(r, 44));
        }
    }
    // The selection is found without knowing its colour: each row counts the rows with the same
    // attribute, itself included, and a count of 1 marks the odd one out. With four tones in view
    // the three others count 3 each. This needs at least three rows in view to mean anything.
    for (std::size_t i = 0; i < attrs.size(); ++i) {
        int same = 0;
        for (auto a : attrs) same += a == attrs[i];
        if (same == 1) v.selected = v.visible[i];
    }
    return v;
}

bool cursor_at(const screen_dump& d, int row, int col) {
    return d.cursor_row == row && d.cursor_col == col;
}

// The three dumps show the open panel, the list after Enter has accepted the defaults, and the
// question Alt-X asks because the table has changed.
TEST(ChannelPanel, ABlankChannelOpensWithDefaultsAndOkWritesThem) {
    auto r = run("\"023\" Enter {dump} Enter {dump} A-x {dump} y");
    ASSERT_EQ(r.dumps.size(), 3u);
    const screen_dump& open = r.dumps[0];
    EXPECT_TRUE(open.contains("Channel Number: 023")) << open.all();
    EXPECT_EQ(frequency_of(open), "040.0000");
    EXPECT_EQ(offset_of(open), " 00.0000");
    EXPECT_EQ(marked_choice(open), 1);
    const tone_view tones = tones_of(open);
    EXPECT_EQ(tones.visible, (std::vector<std::string>{" 67.0", " 69.3", " 71.9", " 74.4"}));
    EXPECT_EQ(tones.selected, " 67.0");
    EXPECT_TRUE(cursor_at(open, frequency_row, field_col));
    EXPECT_EQ(open.attr_at(frequency_row, field_col), 0x1F);
    for (const char* text : {"Frequency:", "Offset:", "CTCSS:", "None", "Tone / Tone Squelch",
                             "OK<ENTER>", "Cancel<ESC>", "Help<F1>"})
        EXPECT_TRUE(open.contains(text)) << text;
    const std::string key_help = " F1 Help  Tab Next Field  Shift-Tab Previous Field";
    // The help text is plain ASCII, so its length in bytes is its width in cells; the rest of the
    // 80 columns must be blank, with nothing left of the line that stood there before.
    EXPECT_EQ(open.row(24), key_help + std::string(80 - key_help.size(), ' '));
    EXPECT_EQ(open.attr_at(24, 1), open.attr_at(24, 10));  // F1 and Tab in the bold colour
    // Cell 1 is the F of F1 and cell 4 the H of Help: key names and their descriptions differ in
    // colour, and the description colour runs on to the last column.
    EXPECT_NE(open.attr_at(24, 1), open.attr_at(24, 4));
    EXPECT_EQ(open.attr_at(24, 4), open.attr_at(24, 79));

    EXPECT_FALSE(panel_open(r.dumps[1]));
    EXPECT_TRUE(r.dumps[1].contains("  023   │ 040.0000  │  00.0000 │ None  │ None "))
        << r.dumps[1].all();
    // The first 17 cells are enough to tell that the main screen's key line is back in place of
    // the panel's.
    EXPECT_EQ(r.dumps[1].row(24).substr(0, 17), " F1 Help  F2 Save");
    EXPECT_TRUE(r.dumps[2].contains(main_shell::not_saved));
    EXPECT_EQ(r.status, 0);
}

// Enter without a change leaves the text of the row as it was, yet the table counts as unsaved:
// the last dump holds the question on leaving. The panel does not compare old and new values.
TEST(ChannelPanel, OkOnAnUnchangedChannelRewritesItAsAnEdit) {
    const char* row_001 = "  001   │ 145.6250  │ -00.6000 │ Tone  │  88.5";
    auto r = run("{dump} Down Enter {dump} Enter {dump} A-x {dump} y", true);
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_TRUE(r.dumps[0].contains(row_001));
    EXPECT_EQ(frequency_of(r.dumps[1]), "145.6250");
    EXPECT_EQ(offset_of(r.dumps[1]), "-00.6000");
    EXPECT_EQ(marked_choice(r.dumps[1]), 2);
    EXPECT_EQ(tones_of(r.dumps[1]).selected, " 88.5");
    EXPECT_TRUE(r.dumps[2].contains(row_001));
    EXPECT_TRUE(r.dumps[3].contains(main_shell::not_saved));
}

// An invalid text stays in the field: the message, then the same field with the text as
// typed and the cursor on its first cell; Esc then leaves without a trace.
TEST(ChannelPanel, AnInvalidFrequencyKeepsTheOperatorInTheField) {
    // Each way of leaving the field has to run the check, also the hot keys that jump straight to
    // OK or to a CTCSS choice. Ins switches to overtype, so the eight typed characters replace the
    // eight of the default. 146.5210 is well formed and within the range, but 521.0 kHz fits
    // neither a 5 nor a 12.5 kHz step.
    for (const char* leave : {"Tab", "A-o", "Enter", "S-Tab", "A-t"}) {
        SCOPED_TRACE(leave);
        auto r = run(std::string("\"023\" Enter Ins \"146.5210\" ") + leave +
                     " {dump} Space {dump} Esc {dump} A-x");
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_TRUE(r.dumps[0].contains(range_message)) << r.dumps[0].all();
        EXPECT_FALSE(r.dumps[1].contains(range_message));
        EXPECT_EQ(frequency_of(r.dumps[1]), "146.5210");
        EXPECT_TRUE(cursor_at(r.dumps[1], frequency_row, field_col));
        // This matters for Alt-T: the refused jump must not have switched the mode to Tone on its
        // way.
        EXPECT_EQ(marked_choice(r.dumps[1]), 1);
        EXPECT_FALSE(panel_open(r.dumps[2]));
        EXPECT_TRUE(r.dumps[2].contains(blank_023));
        EXPECT_EQ(r.status, 0);  // Alt-X asked nothing: the table is still saved
    }
}

// The text has a letter in it and would be refused with an "Expecting" message on Tab or Enter.
// Esc throws the entry away, so it must not check it first.
TEST(ChannelPanel, EscAfterAnInvalidTextClosesWithoutAMessage) {
    auto r = run("\"023\" Enter Ins \"14x.5210\" Esc {dump} A-x");
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_FALSE(panel_open(r.dumps[0]));
    EXPECT_FALSE(r.dumps[0].contains("Expecting"));
    EXPECT_TRUE(r.dumps[0].contains(blank_023));
    EXPECT_EQ(r.status, 0);
}

TEST(ChannelPanel, AFrequencyThatTheOffsetPushesOutOfRange) {
    // Channel 099 of the sample file has the offset +01.0000.
    auto r = run("\"099\" Enter Ins \"999.9950\" Tab {dump} Space Esc A-x", true);
    ASSERT_EQ(r.dumps.size(), 1u);
    // 999.9950 is valid by itself, but with +01.0000 the sum is 1000.9950. The offset already in
    // the panel is part of the check on leaving the frequency field.
    EXPECT_TRUE(r.dumps[0].contains("Frequency/Offset Combination Invalid")) << r.dumps[0].all();
}

TEST(ChannelPanel, AnInvalidOffsetKeepsTheOperatorInItsField) {
    // Space closes the message and the second dump shows the field with the refused text. The same
    // run then types a valid offset over it, which shows that the panel is still usable after a
    // refusal.
    auto r = run("\"023\" Enter Tab Ins \"+16.0000\" Tab {dump} Space {dump} "
                 "Home \" 00.6000\" Enter {dump} A-x {dump} y");
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_TRUE(r.dumps[0].contains("Range: -15.9950 to +15.9950")) << r.dumps[0].all();
    EXPECT_TRUE(cursor_at(r.dumps[1], offset_row, field_col));
    EXPECT_EQ(offset_of(r.dumps[1]), "+16.0000");
    // Still overtype after the message; a blank sign with a value is kept.
    EXPECT_TRUE(r.dumps[2].contains("  023   │ 040.0000  │  00.6000 │ None  │ None "))
        << r.dumps[2].all();
}

// F1 leaves the field only for a while, so it is not checked: no message on the way out or back,
// and the invalid text and the cursor are as before.
TEST(ChannelPanel, F1InAnInvalidFieldOpensHelpAndComesBack) {
    auto r = run("\"023\" Enter Ins \"146.5210\" F1 {dump} Esc {dump} Esc A-x");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_FALSE(r.dumps[0].contains(range_message));
    EXPECT_TRUE(r.dumps[0].contains("Editing a Channel")) << r.dumps[0].all();
    EXPECT_EQ(frequency_of(r.dumps[1]), "146.5210");
    EXPECT_TRUE(cursor_at(r.dumps[1], frequency_row, field_col));
    EXPECT_FALSE(r.dumps[1].contains(range_message));
}

// Alt with a letter works from a text field, while the bare letter works only once two Tabs have
// reached the group. Seven Tabs make one full round of the panel, so Alt-N in the fourth case is
// pressed in the group again. In the last case s picks the third choice and Down wraps round to
// the first.
TEST(ChannelPanel, HotKeysAndLettersChooseTheMode) {
    struct mode_case {
        const char* keys;
        int choice;
        const char* row;
    } const cases[] = {
        {"A-t", 2, "  023   │ 040.0000  │  00.0000 │ Tone  │  67.0"},
        {"Tab Tab t", 2, "  023   │ 040.0000  │  00.0000 │ Tone  │  67.0"},
        {"A-s", 3, "  023   │ 040.0000  │  00.0000 │ T/TSQ │  67.0"},
        {"A-t Tab Tab Tab Tab Tab Tab Tab A-n", 1,
         "  023   │ 040.0000  │  00.0000 │ None  │ None "},
        {"Tab Tab s Down", 1, "  023   │ 040.0000  │  00.0000 │ None  │ None "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto r = run(std::string("\"023\" Enter ") + c.keys + " {dump} Enter {dump} A-x y");
        ASSERT_EQ(r.dumps.size(), 2u);
        EXPECT_EQ(marked_choice(r.dumps[0]), c.choice) << r.dumps[0].all();
        // The cursor moves with the mark: choice 3 has to put it on row 19 + 3 - 1 = 21.
        EXPECT_EQ(r.dumps[0].cursor_row, first_choice_row + c.choice - 1);
        // Enter in the group accepts the whole panel.
        EXPECT_TRUE(r.dumps[1].contains(c.row)) << r.dumps[1].all();
    }
}

// The list shows four tones. A selected tone further down is scrolled in just far enough to be the
// last one in view: tone 13 shows 10 to 13, and tone 19 shows 16 to 19.
TEST(ChannelPanel, TheSelectedToneIsInViewWhenThePanelOpens) {
    // Channel 21 of the sample holds tone 13 ("100.0"), channel 13 tone 19 ("123.0").
    struct view_case {
        const char* channel;
        std::vector<std::string> visible;
        const char* selected;
    } const cases[] = {
        {"021", {" 91.5", " 94.8", " 97.4", "100.0"}, "100.0"},
        {"013", {"110.9", "114.8", "118.8", "123.0"}, "123.0"},
        {"001", {" 79.7", " 82.5", " 85.4", " 88.5"}, " 88.5"},  // tone 9: 6 to 9
    };
    for (const auto& c : cases) {
        auto r = run(std::string("\"") + c.channel + "\" Enter {dump} Esc A-x", true);
        ASSERT_EQ(r.dumps.size(), 1u);
        EXPECT_EQ(tones_of(r.dumps[0]).visible, c.visible) << c.channel;
        EXPECT_EQ(tones_of(r.dumps[0]).selected, c.selected) << c.channel;
    }
}

TEST(ChannelPanel, ToneChosenInTheListAndThenDroppedWithModeNone) {
    // Alt-T moves to the group, Tab to the list, and two Downs go from 67.0 over 69.3 to 71.9. The
    // panel is opened a second time to read the stored tone, and once more after Alt-N to see what
    // is left of it.
    auto r = run("\"023\" Enter A-t Tab Down Down Enter {dump} Enter {dump} "
                 "Esc Enter A-n Enter {dump} Enter {dump} Esc A-x y");
    ASSERT_EQ(r.dumps.size(), 4u);
    // Enter in the list box accepts the whole panel.
    EXPECT_TRUE(r.dumps[0].contains("  023   │ 040.0000  │  00.0000 │ Tone  │  71.9"))
        << r.dumps[0].all();
    // The third tone already fits into the first four, so the list is not scrolled.
    EXPECT_EQ(tones_of(r.dumps[1]).visible,
              (std::vector<std::string>{" 67.0", " 69.3", " 71.9", " 74.4"}));
    EXPECT_EQ(tones_of(r.dumps[1]).selected, " 71.9");
    EXPECT_TRUE(r.dumps[2].contains("  023   │ 040.0000  │  00.0000 │ None  │ None "))
        << r.dumps[2].all();
    // A row without CTCSS holds "None" in its tone column too, so 71.9 is lost and the panel falls
    // back to the first tone.
    EXPECT_EQ(tones_of(r.dumps[3]).selected, " 67.0");
    EXPECT_EQ(marked_choice(r.dumps[3]), 1);
}

// Each step starts where the one before it ended, so the order of the table matters. Shift-Tab
// from the first field wraps to Help. Among the buttons Right and Down go forward, Left and Up go
// back, and both directions wrap. The keys given as numbers have to move the cursor just as the
// named arrows do.
TEST(ChannelPanel, ArrowsCycleThroughTheButtons) {
    struct step {
        const char* key;
        int row, col;
    } const steps[] = {
        {"S-Tab", help_row, button_col},  {"Right", ok_row, button_col},
        {"Up", help_row, button_col},     {"Down", ok_row, button_col},
        {"Left", help_row, button_col},   {"0x4DE0", ok_row, button_col},
        {"Down", cancel_row, button_col}, {"0x48E0", ok_row, button_col},
        {"0x4BE0", help_row, button_col}, {"Tab", frequency_row, field_col},
        {"Tab", offset_row, field_col},   {"S-Tab", frequency_row, field_col},
    };
    std::string keys = "\"023\" Enter";
    // A dump follows each key, so dump i belongs to step i.
    for (const auto& s : steps) keys += std::string(" ") + s.key + " {dump}";
    auto r = run(keys + " Esc A-x");
    ASSERT_EQ(r.dumps.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(cursor_at(r.dumps[i], steps[i].row, steps[i].col))
            << "after " << steps[i].key << " (step " << i + 1 << "): at " << r.dumps[i].cursor_row
            << "," << r.dumps[i].cursor_col;
}

TEST(ChannelPanel, CancelAndHelpButtons) {
    // Both keys have to press the button that holds the cursor. Five Tabs pass the offset, the
    // group, the list and OK to reach Cancel; for Help one Shift-Tab from the first field is
    // enough.
    for (const char* press : {"Enter", "Space"}) {
        SCOPED_TRACE(press);
        // Cancel drops a valid change.
        auto r = run(std::string("\"023\" Enter Ins \"145.0000\" Tab Tab Tab Tab Tab ") + press +
                     " {dump} A-x");
        ASSERT_EQ(r.dumps.size(), 1u);
        EXPECT_FALSE(panel_open(r.dumps[0]));
        EXPECT_TRUE(r.dumps[0].contains(blank_023)) << r.dumps[0].all();
        EXPECT_EQ(r.status, 0);

        // Help opens the help and comes back to the button.
        auto h = run(std::string("\"023\" Enter S-Tab ") + press + " {dump} Esc {dump} Esc A-x");
        ASSERT_EQ(h.dumps.size(), 2u);
        // It is enough that the screen changed; the wording of the help is not checked here.
        EXPECT_NE(h.dumps[0].all(), h.dumps[1].all());
        EXPECT_TRUE(panel_open(h.dumps[1]));
        EXPECT_TRUE(cursor_at(h.dumps[1], help_row, button_col));
    }
}

TEST(ChannelPanel, DelBlanksAFilledChannelOnlyAfterYes) {
    const char* row_000 = "  000   │ 145.5000  │  00.0000 │ None  │ None ";
    const char* blank_000 = "  000   │           │          │       │      ";
    // The bar starts on channel 000, which is filled in the sample. The dumps show the question,
    // the row kept after n, the question again, the row blanked after y, a Del on the blank row,
    // and the question on leaving.
    auto r = run("Del {dump} n {dump} Del {dump} y {dump} Del {dump} A-x {dump} y", true);
    ASSERT_EQ(r.dumps.size(), 6u);
    EXPECT_TRUE(r.dumps[0].contains("Blank Channel?")) << r.dumps[0].all();
    EXPECT_FALSE(r.dumps[1].contains("Blank Channel?"));
    EXPECT_TRUE(r.dumps[1].contains(row_000));
    EXPECT_TRUE(r.dumps[2].contains("Blank Channel?"));
    EXPECT_TRUE(r.dumps[3].contains(blank_000));
    // A blank channel is left alone without a question.
    EXPECT_FALSE(r.dumps[4].contains("Blank Channel?"));
    // Blanking a channel changes the table just as an edit does, so Alt-X has to ask.
    EXPECT_TRUE(r.dumps[5].contains(main_shell::not_saved));
}

TEST(ChannelPanel, DelOnABlankChannelAsksNothing) {
    // Without a file all channels are blank. The script holds no answer, so a question would also
    // upset the Alt-X that follows.
    auto r = run("Del {dump} A-x");
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_FALSE(r.dumps[0].contains("Blank Channel?"));
    EXPECT_EQ(r.status, 0);  // still saved: Alt-X left at once
}

}  // namespace
