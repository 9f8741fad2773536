// A new operator's day with the program, in a real terminal: a table typed in by hand, saved,
// opened again, written into a radio, read back into a new table and saved once more; the
// two files must be the same byte for byte.
#include <gtest/gtest.h>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::file_exists;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

// Row of the main list on screen that shows channel n while the list is at its top.
int screen_row_of(int channel) { return 3 + channel; }

// Types one channel in the edit panel, opened with Enter on the selected row. Fields start
// in insert mode with the cursor on the first column: eight characters replace the eight
// shown.
void type_channel(session& s, const std::string& frequency, const std::string& offset,
                  const std::string& mode_letter, int tone_downs) {
    s.key("Enter");
    ASSERT_TRUE(s.shows("Channel Number:"));
    s.text(frequency);
    s.key("Tab");
    s.text(offset);
    s.key("Tab");
    s.text(mode_letter);
    s.key("Tab");
    for (int i = 0; i < tone_downs; ++i) s.key("Down");
    s.key("Enter");
    ASSERT_TRUE(s.hides("Channel Number:"));
}

// Clears the file panel's name field (the cursor stands after the shown name) and types one.
void type_file_name(session& s, std::size_t shown_length, const std::string& name) {
    for (std::size_t i = 0; i < shown_length; ++i) s.key("BSpace");
    s.text(name);
    s.key("Enter");
}

TEST(E2eOperator, ATypedTableSavedWrittenReadAndSavedIsTheSameFile) {
    const e2e::install in = e2e::make_install();
    const std::string radio = in.path("radio.bin");
    const std::string fresh = fresh_radio_image(1024);  // a 20-channel radio
    write_file(radio, fresh);
    e2e::session_options typing;
    typing.env = {{"AXT_LPT1", "sim:" + radio}};
    e2e::session_options programming = typing;
    programming.args = {"club.txt"};
    programming.virtual_clock = false;  // the radio's real write waits, this once

    const std::string row0 = e2e::as_shown(
        channel_row_text(0, "146.5200", "+00.6000", "Tone ", " 74.4"));
    const std::string row1 = e2e::as_shown(
        channel_row_text(1, "446.0125", "-05.0000", "T/TSQ", "100.0"));
    const std::string row2 = e2e::as_shown(
        channel_row_text(2, "029.6000", " 00.0000", "None ", "None "));
    {
        session s(in, typing);
        ASSERT_TRUE(s.shows("UNTITLED"));
        ASSERT_TRUE(e2e::at_main_list(s));

        type_channel(s, "146.5200", "+00.6000", "t", 3);
        EXPECT_EQ(s.list_row(screen_row_of(0)), row0);

        s.key("Down");
        type_channel(s, "446.0125", "-05.0000", "s", 12);
        EXPECT_EQ(s.list_row(screen_row_of(1)), row1);

        // A frequency off the channel steps is refused with the rule and the operator
        // stays in the field to put it right.
        s.key("Down");
        s.key("Enter");
        ASSERT_TRUE(s.shows("Channel Number: 002"));
        s.text("146.5210");
        s.key("Tab");
        EXPECT_TRUE(s.shows("Range: 10.0000-999.9950 in 5/12.5KHz Steps"));
        s.key("Enter");
        EXPECT_TRUE(s.hides("Range: 10.0000"));
        s.text("029.6000");
        s.key("Enter");
        ASSERT_TRUE(s.hides("Channel Number:"));
        EXPECT_EQ(s.list_row(screen_row_of(2)), row2);

        // The two radio options, through their panels.
        s.keys({"M-o", "l"});
        ASSERT_TRUE(s.shows("Select LCD display option:"));
        s.keys({"f", "Enter"});
        EXPECT_TRUE(s.shows("LCD Display: Frequency"));
        s.keys({"M-o", "r"});
        ASSERT_TRUE(s.shows("Select protect option:"));
        s.keys({"n", "Enter"});
        EXPECT_TRUE(s.shows("Protect: No "));

        s.keys({"M-f", "a"});
        ASSERT_TRUE(s.shows("SAVE FILE AS"));
        type_file_name(s, std::string("UNTITLED").size(), "club.txt");
        EXPECT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
        ASSERT_TRUE(e2e::at_main_list(s));
        s.key("M-x");  // saved: leaves without a question
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.exit_status(), 0);
        EXPECT_NE(s.screen().find("Thank-you for using Orlune products!"), std::string::npos);
    }
    ASSERT_TRUE(file_exists(in.path("CLUB.TXT")));
    const std::string first = read_file(in.path("CLUB.TXT"));
    for (const auto& row : {row0, row1, row2}) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += row.compare(i, 3, "\u2502") == 0 ? (i += 2, std::string("\xB3"))
                                                     : std::string(1, row[i]);
        EXPECT_NE(first.find(line + "\r\n"), std::string::npos) << line;
    }
    EXPECT_TRUE(first.starts_with("LCD Display: Frequency\r\nProtect: No\r\n"));

    {
        session s(in, programming);
        ASSERT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_EQ(s.list_row(screen_row_of(1)), row1);
        EXPECT_TRUE(s.shows("LCD Display: Frequency"));
        EXPECT_TRUE(s.shows("Protect: No "));

        s.keys({"M-r", "w"});
        EXPECT_TRUE(s.showed("WRITE"));  // the writing window may be gone before a look
        EXPECT_TRUE(s.showed("Writing Channel"));
        ASSERT_TRUE(e2e::at_main_list(s, 20000));

        s.keys({"M-f", "n"});  // the opened table is saved: no question
        EXPECT_TRUE(s.shows("  000   \u2502           \u2502"));
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_EQ(s.list_row(screen_row_of(0)).find("146.5200"), std::string::npos);

        s.keys({"M-r", "r"});  // a blank table: no question either
        EXPECT_TRUE(s.showed("READ"));  // the reading window may be gone before a look
        ASSERT_TRUE(e2e::at_main_list(s, 20000));
        EXPECT_EQ(s.list_row(screen_row_of(0)), row0);
        EXPECT_EQ(s.list_row(screen_row_of(1)), row1);
        EXPECT_EQ(s.list_row(screen_row_of(2)), row2);
        EXPECT_TRUE(s.shows("LCD Display: Frequency"));
        EXPECT_TRUE(s.shows("Protect: No "));

        s.keys({"M-f", "a"});
        ASSERT_TRUE(s.shows("SAVE FILE AS"));
        type_file_name(s, std::string("CLUB.TXT").size(), "copy.txt");
        EXPECT_TRUE(s.shows("\u2500COPY.TXT\u2500"));
        ASSERT_TRUE(e2e::at_main_list(s));
        s.key("M-x");
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.exit_status(), 0);
    }
    EXPECT_EQ(read_file(in.path("COPY.TXT")), first);
    EXPECT_EQ(read_file(in.path("CLUB.TXT")), first);

    // The radio took the options into its information block and the channels into their
    // records; every other byte is as it was.
    const std::string image = read_file(radio);
    ASSERT_EQ(image.size(), fresh.size());
    EXPECT_EQ(image.substr(0x300, 3), std::string("\xA5\x00\x00", 3));
    EXPECT_EQ(image.substr(0x303, 13), fresh.substr(0x303, 13));
    for (std::size_t i = 0; i < image.size(); ++i) {
        // A Write sends all 20 records of this radio, the blank ones as empty records.
        const bool written_record = i >= 0x330 && i < 0x330 + 20 * 8;
        const bool info = i >= 0x300 && i < 0x310;
        if (!written_record && !info) {
            ASSERT_EQ(image[i], fresh[i]) << "radio byte " << i;
        }
    }
    EXPECT_NE(image.substr(0x330, 24), fresh.substr(0x330, 24));
}

}  // namespace

namespace {

// Open through the file panel: the name typed in lower case finds the file whatever its case.
TEST(E2eOperator, OpensAFileNamedInTheFilePanel) {
    const e2e::install in = e2e::make_install();
    const std::string row = channel_row_text(5, "145.1250", "-00.6000", "Tone ", " 88.5");
    write_file(in.path("Club.txt"), channel_file(false, false, {row}));
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    session s(in, o);
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("F3");
    ASSERT_TRUE(s.shows("OPEN FILE"));
    type_file_name(s, std::string("UNTITLED").size(), "club.txt");
    ASSERT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_EQ(s.list_row(screen_row_of(5)), e2e::as_shown(row));
    EXPECT_TRUE(s.shows("LCD Display: Frequency"));
    EXPECT_TRUE(s.shows("Protect: No "));
}

}  // namespace
