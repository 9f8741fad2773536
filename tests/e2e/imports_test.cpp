// Channel plans opened from other programs' files in a real terminal: a radio image and a
// CHIRP CSV file come in as an untitled, unsaved table, what the table does not keep is said,
// a faulty one changes nothing, and the first save asks for a name instead of writing over
// the file it came from.
#include <gtest/gtest.h>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

constexpr const char* not_saved = "Channel Table Not Saved.  Are You Sure?";

int screen_row_of(int channel) { return 3 + channel; }

// Clears the file panel's name field (the cursor stands after the shown name) and types one.
void open_named(session& s, std::size_t shown_length, const std::string& name) {
    for (std::size_t i = 0; i < shown_length; ++i) s.key("BSpace");
    s.text(name);
    s.key("Enter");
}

const std::string row3 = channel_row_text(3, "146.5200", "+00.6000", "Tone ", "100.0");
const std::string row7 = channel_row_text(7, "145.6125", "-00.6000", "T/TSQ", " 67.0");
const std::string row8 = channel_row_text(8, "999.9950", " 00.0000", "None ", "None ");

// Every file brought in here holds the same three rows; the main list shows each on its line.
void expect_plan_rows_listed(session& s) {
    for (const auto& [channel, row] : {std::pair{3, row3}, std::pair{7, row7}, std::pair{8, row8}})
        EXPECT_EQ(s.list_row(screen_row_of(channel)), e2e::as_shown(row)) << channel;
}

TEST(E2eImports, ARadioImageAWriteLeftOpensAsItsTableNeverSavedOver) {
    const e2e::install in = e2e::make_install();
    const std::string table = channel_file(false, false, {row3, row7, row8});
    write_file(in.path("club.txt"), table);
    write_file(in.path("radio.bin"), fresh_radio_image(1024));
    write_file(in.path("short.bin"), std::string(1000, '\0'));
    std::string no_setup = fresh_radio_image(1280);
    no_setup[0x300] = '\xFF';
    write_file(in.path("blank.bin"), no_setup);
    e2e::session_options o;
    o.args = {"club.txt"};
    o.env = {{"AXT_LPT1", "sim:" + in.path("radio.bin")}};
    session s(in, o);
    ASSERT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    s.keys({"M-r", "w"});
    ASSERT_TRUE(s.showed("WRITE"));  // the writing window may be gone before a look
    ASSERT_TRUE(e2e::at_main_list(s, 20000));
    const std::string written = read_file(in.path("radio.bin"));

    // Images of a size no radio has, or without a radio's set-up, are refused by name and
    // leave the table alone.
    struct refused {
        const char* name;
        const char* message;
    };
    std::size_t shown = std::string("CLUB.TXT").size();
    for (const refused& r : {refused{"short.bin", "SHORT.BIN: 1000 Bytes, Not 1024..2048 In Steps Of 256"},
                             refused{"blank.bin", "BLANK.BIN: No Radio Set-Up, Byte 300 Is FF, Not A5"}}) {
        SCOPED_TRACE(r.name);
        s.key("F3");
        ASSERT_TRUE(s.shows("OPEN FILE"));
        open_named(s, shown, r.name);
        shown = std::string(r.name).size();
        EXPECT_TRUE(s.shows(r.message));
        s.key("Space");
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
        EXPECT_EQ(s.list_row(screen_row_of(7)), e2e::as_shown(row7));
    }

    s.key("F3");
    ASSERT_TRUE(s.shows("OPEN FILE"));
    open_named(s, shown, "radio.bin");
    ASSERT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    expect_plan_rows_listed(s);
    EXPECT_TRUE(s.shows("LCD Display: Frequency"));
    EXPECT_TRUE(s.shows("Protect: No "));

    // Unsaved: leaving asks; F2 asks for a name.
    s.key("M-x");
    ASSERT_TRUE(s.shows(not_saved));
    s.key("n");
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("F2");
    ASSERT_TRUE(s.shows("SAVE FILE AS"));
    open_named(s, std::string("UNTITLED").size(), "copy.txt");
    ASSERT_TRUE(s.shows("\u2500COPY.TXT\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("M-x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_EQ(read_file(in.path("COPY.TXT")), table);
    EXPECT_EQ(read_file(in.path("radio.bin")), written);
}

// axt-cli's image of a table, here as Intel HEX for a clip programmer, opens in axt to that
// table and its options.
TEST(E2eImports, AnImageMadeFromATableOpensToThatTable) {
    const e2e::install in = e2e::make_install();
    write_file(in.path("club.txt"), channel_file(false, true, {row3, row7, row8}));
    testing_support::run_options cli;
    cli.program = "axt-cli";
    cli.args = {"image", in.path("club.txt"), "-o", in.path("club.hex"), "--size", "1024"};
    const testing_support::run_result made = testing_support::run_program(cli);
    ASSERT_EQ(made.status, 0) << made.err;
    e2e::session_options o;
    o.args = {"club.hex"};
    o.env = {{"AXT_LPT1", "none"}};
    session s(in, o);
    ASSERT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    expect_plan_rows_listed(s);
    EXPECT_TRUE(s.shows("LCD Display: Frequency"));
    EXPECT_TRUE(s.shows("Protect: Yes"));
}

const std::string plan_csv =
    "\xEF\xBB\xBF# from the repeater list\r\n"
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\r\n"
    "3,RPT,146.520000,+,0.600000,Tone,100.0,88.5\r\n"
    "7,TSQ,145.6125 MHz,-,0.6,TSQL,88.5,67.0\r\n"
    "8,TOP,999.995000,,0,,88.5,88.5\r\n";

// Six bad rows between good ones: the box names the file and the count, shows the first
// four with their lines, and says how many more there are.
const std::string bad_csv =
    "Location,Frequency,Duplex,Offset,Tone,rToneFreq\n"
    "1,146.520000,,0,,88.5\n"
    "2,146.521000,,0,,88.5\n"
    "3,146.520000,+,16,,88.5\n"
    "4,146.520000,,0,DTCS,88.5\n"
    "5,146.520000,,0,Tone,60.0\n"
    "6,146.520000,,0,,88.5\n"
    "300,146.520000,,0,,88.5\n"
    "6,146.520000,,0,,88.5\n";

TEST(E2eImports, ACsvFileComesInUntitledAndAFaultyOneChangesNothing) {
    const e2e::install in = e2e::make_install();
    write_file(in.path("Plan.csv"), plan_csv);
    write_file(in.path("bad.csv"), bad_csv);
    e2e::session_options o;
    o.args = {"plan.csv"};
    o.env = {{"AXT_LPT1", "none"}};
    session s(in, o);
    // The names are read but not kept, and a box says so once the table is in.
    ASSERT_TRUE(s.shows("PLAN.CSV: Imported, Not All Kept"));
    EXPECT_TRUE(s.shows("Name not kept on 3 lines (the radio has no channel names)"));
    EXPECT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    s.key("Space");
    ASSERT_TRUE(e2e::at_main_list(s));
    expect_plan_rows_listed(s);
    // A CSV file holds no options: those of a new table stay.
    EXPECT_TRUE(s.shows("LCD Display: Channel"));
    EXPECT_TRUE(s.shows("Protect: Yes"));

    s.key("F3");
    ASSERT_TRUE(s.shows(not_saved));
    s.key("y");
    ASSERT_TRUE(s.shows("OPEN FILE"));
    open_named(s, std::string("UNTITLED").size(), "bad.csv");
    EXPECT_TRUE(s.shows("BAD.CSV: 6 Faults"));
    EXPECT_TRUE(s.shows("Line 3, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps"));
    EXPECT_TRUE(s.shows("Line 4, Offset: Range: -15.9950 to +15.9950"));
    EXPECT_TRUE(s.shows("Line 5, Tone: Tone Mode DTCS Cannot Be Held"));
    EXPECT_TRUE(s.shows("Line 6, rToneFreq: Tone \"60.0\" Is Not In The Tone List"));
    EXPECT_TRUE(s.shows("And 2 More"));
    s.key("Space");
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    EXPECT_EQ(s.list_row(screen_row_of(7)), e2e::as_shown(row7));
    EXPECT_EQ(s.list_row(screen_row_of(1)).find("146.5200"), std::string::npos);

    // Still the unsaved import: F2 asks for a name, and Esc there writes nothing.
    s.key("F2");
    ASSERT_TRUE(s.shows("SAVE FILE AS"));
    s.esc();
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("M-x");
    ASSERT_TRUE(s.shows(not_saved));
    s.key("y");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(read_file(in.path("Plan.csv")), plan_csv);
    EXPECT_FALSE(testing_support::file_exists(in.path("UNTITLED")));
}

}  // namespace
