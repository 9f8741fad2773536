// Read, Write and Information as the operator runs them: the real axt in the scripted
// terminal mode, Radio menu on Alt-R, against a simulated radio.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/eeprom_radio.h"
#include "tests/support/log_lines.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

const record_bytes record_146_52 = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
const record_bytes record_145_6125 = {0xD1, 0x45, 0x61, 0x00, 0x60, 0x80, 0x0D, 0x08};

std::string row(int n, const char* f, const char* o, const char* mode, const char* tone) {
    return channel_row_text(n, f, o, mode, tone);
}

// A saved table of channels 000 to 019, each 146.5200 +00.6000 with tone 100.0 (record_146_52
// on the radio): long enough a Write to stop or pull the cable in.
std::string twenty_channels_of_146_52() {
    std::vector<std::string> rows;
    for (int n = 0; n < 20; ++n) rows.push_back(row(n, "146.5200", "+00.6000", "Tone", "100.0"));
    return channel_file(true, true, rows);
}

struct radio_session {
    std::string image;           // the radio before the run
    std::string options;         // sim options
    std::string table;           // the channel file t.txt the run opens; empty: none
    std::string keys;
    bool virtual_clock = true;
    std::string port_value;      // AXT_LPT1 in place of the simulated radio, if given
    std::map<std::string, std::string> env;  // more of the environment

    run_result result;
    std::string image_after;
    std::string table_after;
    std::string log_after;       // the programming log the run left
    std::string head_after;      // and its head

    void run() {
        const std::string dir = make_temp_dir();
        write_file(dir + "/radio.bin", image);
        run_options o;
        o.cwd = dir;
        o.keys = keys;
        const std::string sim = "sim:" + dir + "/radio.bin" + (options.empty() ? "" : "," + options);
        o.env["AXT_LPT1"] = port_value.empty() ? sim : port_value;
        o.env["AXT_LPT2"] = "none";
        o.env["AXT_LPT3"] = "none";
        for (const auto& [name, value] : env) o.env[name] = value;
        if (virtual_clock) o.env["AXT_TEST_CLOCK"] = "1";
        else o.unset_env.push_back("AXT_TEST_CLOCK");
        if (!table.empty()) {
            write_file(dir + "/t.txt", table);
            o.args = {"t.txt"};
        }
        result = run_program(o);
        log_after = file_exists(dir + "/.xdg/state/axt/log") ? read_file(dir + "/.xdg/state/axt/log") : "";
        head_after = file_exists(dir + "/.xdg/state/axt/log.head") ? read_file(dir + "/.xdg/state/axt/log.head") : "";
        image_after = read_file(dir + "/radio.bin");
        table_after = table.empty() ? "" : read_file(dir + "/t.txt");
    }
    bool screen_shows(const std::string& text) const {
        for (const auto& d : result.dumps)
            if (d.contains(text)) return true;
        return false;
    }
};

int bar_cells(const screen_dump& d) {
    int n = 0;
    for (int c = 22; c < 56; ++c) n += d.at(12, c, 1) == "\u2591";
    return n;
}

// The progress dialog's percentage, at dialog (3, 31) of a dialog at screen (8, 20).
std::string percentage(const screen_dump& d) { return d.at(11, 51, 4); }

std::string repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

TEST(RadioRead, CopiesTheRadioIntoTheTableAndTakesItsOptions) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    // each option byte holds the other's "on" value: protection off, frequency display
    s.image[0x301] = '\x96';
    s.image[0x302] = '\x5A';
    put_record(s.image, 0, record_146_52);
    put_record(s.image, 3, record_146_52);
    put_record(s.image, 7, record_145_6125);
    s.table = channel_file(true, true, {row(150, "146.5200", "+00.6000", "Tone", "100.0")});
    // the loaded table is saved, so no question; after the read, leaving asks
    s.keys = "A-r r A-x {dump} n F2 y A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    EXPECT_TRUE(s.screen_shows("Channel Table Not Saved")) << "the read table is unsaved";
    EXPECT_EQ(s.table_after,
              channel_file(false, false,
                           {"  000   \xB3 146.5200  \xB3 +00.6000 \xB3 Tone  \xB3 100.0",
                            row(3, "146.5200", "+00.6000", "Tone", "100.0"),
                            row(7, "145.6125", "-00.6000", "T/TSQ", " 88.5")}));
    EXPECT_EQ(s.image_after, s.image);
}

TEST(RadioRead, AnUnsavedTableIsReadOverOnlyAfterYes) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        radio_session s;
        s.image = fresh_radio_image(1024);
        put_record(s.image, 3, record_146_52);
        const std::string kept = row(150, "146.5200", "+00.6000", "Tone", "100.0");
        s.table = channel_file(true, true, {row(0, "145.6125", "-00.6000", "T/TSQ", " 88.5"), kept});
        // channel 0 blanked: the table now holds an unsaved change
        s.keys = std::string("Del y A-r r {dump} ") + (yes ? "y" : "n") + " {dump} F2 y A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0);
        ASSERT_GE(s.result.dumps.size(), 2u);
        EXPECT_TRUE(s.result.dumps[0].contains("Channel Table Not Saved.  Are You Sure?"));
        EXPECT_FALSE(s.result.dumps[0].contains("Initialization and Power Up"))
            << "the radio is not touched before the answer";
        EXPECT_FALSE(s.result.dumps[1].contains("Are You Sure?"));
        EXPECT_EQ(s.table_after,
                  yes ? channel_file(true, false, {row(3, "146.5200", "+00.6000", "Tone", "100.0")})
                      : channel_file(true, true, {kept}));
    }
}

TEST(RadioRead, ShowsProgressFromSinglePrecision) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.keys = "A-r r " + repeat("!{dump}", 20);
    s.run();
    ASSERT_GE(s.result.dumps.size(), 20u);
    const auto& d = s.result.dumps;
    EXPECT_EQ(percentage(d[0]), "  5%");
    EXPECT_EQ(percentage(d[6]), " 34%") << "7/20 is stored just below 0.35";
    EXPECT_EQ(percentage(d[8]), " 44%");
    EXPECT_EQ(bar_cells(d[8]), 15);
    EXPECT_TRUE(d[8].contains("     Reading Channel 008 ...     "));
    EXPECT_TRUE(d[8].contains("Channels Complete"));
    EXPECT_EQ(d[8].at(8, 20, 38).find("READ") != std::string::npos, true);
    EXPECT_EQ(percentage(d[19]), "100%");
    EXPECT_EQ(bar_cells(d[19]), 34);
    EXPECT_EQ(d[19].shape_start & 0x20, 0x20) << "the cursor is hidden during the transfer";
}

TEST(RadioRead, AKeyStopsItKeepingWhatWasRead) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.image[0x302] = '\x00';
    put_record(s.image, 3, record_146_52);
    put_record(s.image, 7, record_145_6125);
    s.table = channel_file(true, true, {});
    // stopped by Alt-X after channel 4, which must not reach the main loop; the table
    // counts as saved, so the second Alt-X leaves without a question
    s.keys = "A-r r !{dump} !{dump} !{dump} !{dump} !A-x {dump} F2 y A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    ASSERT_GE(s.result.dumps.size(), 5u);
    EXPECT_FALSE(s.result.dumps[4].contains("Channels Complete")) << "dialog removed";
    EXPECT_FALSE(s.screen_shows("Not Saved"));
    EXPECT_EQ(s.table_after,
              channel_file(true, true, {row(3, "146.5200", "+00.6000", "Tone", "100.0")}))
        << "channels 0..4 as read, options unchanged";
}

struct failure_case {
    const char* name;
    int size;
    const char* options;
    int bad_record;  // a record with tone 50, or -1
    const char* message;
    bool table_blanked;
};

TEST(RadioRead, FailuresShowOneMessageAndKeepOrBlankTheTable) {
    const failure_case cases[] = {
        {"unplugged", 1024, "unplugged", -1, "The Unit is Not Responding", false},
        {"block 5 silent", 2048, "blocks=346", -1, "Read Operation Failed; Channel 40", true},
        {"bad record", 1024, "", 5, "Invalid Data; Channel 5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio_session s;
        s.image = fresh_radio_image(c.size);
        s.options = c.options;
        s.image[0x301] = '\x00';
        put_record(s.image, 2, record_146_52);
        if (c.bad_record >= 0)
            put_record(s.image, c.bad_record, {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x32});
        const std::string kept = row(150, "146.5200", "+00.6000", "Tone", "100.0");
        s.table = channel_file(true, true, {kept});
        // a blank table never asks before leaving, so it is saved to be seen; a kept table
        // is left alone, and leaving asks only if the read wrongly marked it unsaved
        s.keys = c.table_blanked ? "A-r r {dump} Enter F2 y A-x" : "A-r r {dump} Enter A-x {dump} n A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0);
        ASSERT_FALSE(s.result.dumps.empty());
        EXPECT_TRUE(s.result.dumps[0].contains(c.message)) << s.result.dumps[0].all();
        if (c.table_blanked) {
            // all rows blank, the options those of the radio
            EXPECT_EQ(s.table_after, channel_file(true, false, {}));
        } else {
            EXPECT_FALSE(s.screen_shows("Not Saved"));
            EXPECT_EQ(s.table_after, channel_file(true, true, {kept}));
        }
    }
}

TEST(RadioWrite, WritesTheTableAndItsOptionsAndReadsBackTheSame) {
    radio_session s;
    s.image = fresh_radio_image(2048);
    for (int i = 3; i < 16; ++i) s.image[0x300u + i] = static_cast<char>(0x10 + i);
    s.table = channel_file(false, true, hundred_rows());  // frequency display, protection on
    s.keys = "A-r w A-r r F2 y A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    EXPECT_EQ(s.table_after, s.table);
    EXPECT_EQ(static_cast<std::uint8_t>(s.image_after[0x301]), 0x5A);
    EXPECT_EQ(static_cast<std::uint8_t>(s.image_after[0x302]), 0x00);
    EXPECT_EQ(s.image_after.substr(0x303, 13), s.image.substr(0x303, 13));
    EXPECT_EQ(s.image_after[0x300], s.image[0x300]);
    EXPECT_EQ(get_record(s.image_after, 0), (record_bytes{0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x02, 0x00}))
        << "mode None keeps tone 1";
    // nothing outside the information block and the records is touched
    for (std::size_t a = 0; a < s.image.size(); ++a) {
        const bool in_radio_blocks = a >= 0x300 && a < 0x800;
        const bool record = in_radio_blocks && (a & 0xFF) >= 0x30 && (a & 0xFF) < 0xD0;
        const bool info = a >= 0x300 && a < 0x310;
        if (!record && !info) {
            ASSERT_EQ(s.image_after[a], s.image[a]) << a;
        }
    }
}

TEST(RadioWrite, EmptyRowsAreWrittenEmptyOnRealTiming) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    for (int n = 0; n < 20; ++n) put_record(s.image, n, record_146_52);
    s.table = channel_file(true, false, {row(4, "145.6125", "-00.6000", "T/TSQ", " 88.5")});
    s.virtual_clock = false;
    s.keys = "A-r w A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        if (n == 4) {
            EXPECT_EQ(get_record(s.image_after, n), record_145_6125);
        }
        else EXPECT_EQ(s.image_after[static_cast<std::size_t>(record_address(n))] & 0x80, 0);
    }
    EXPECT_EQ(static_cast<std::uint8_t>(s.image_after[0x301]), 0x00);
    EXPECT_EQ(static_cast<std::uint8_t>(s.image_after[0x302]), 0x96);
}

TEST(RadioWrite, RefusesARowBeyondTheCapacity) {
    radio_session s;
    s.image = fresh_radio_image(2048);
    s.table = channel_file(true, true, {row(5, "146.5200", "+00.6000", "Tone", "100.0"),
                                        row(120, "146.5200", "+00.6000", "Tone", "100.0")});
    s.keys = "A-r w {dump} Enter {dump} A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    ASSERT_GE(s.result.dumps.size(), 2u);
    const auto& d = s.result.dumps[0];
    EXPECT_NE(d.row(3).find("ERROR"), std::string::npos);
    EXPECT_EQ(d.at(4, 12, 56), "You are attempting to program a channel that exceeds the");
    EXPECT_EQ(d.at(5, 12, 39), "maximum channel capacity of your radio.");
    EXPECT_EQ(d.at(7, 12, 53), "Please contact the nearest Orlune dealer for a memory");
    EXPECT_EQ(d.at(8, 12, 52), "channel expansion, or only program channels upto the");
    EXPECT_EQ(d.at(9, 12, 54), "channel capacity listing in the RADIO INFORMATION box.");
    EXPECT_EQ(d.at(11, 12, 49), "For the dealer nearest you, please contact Orlune");
    EXPECT_EQ(d.at(12, 12, 15), "Electronics at:");
    EXPECT_EQ(d.at(19, 26, 27), "<Press ANY key to continue>");
    for (int r = 14; r <= 17; ++r) {
        EXPECT_NE(d.at(r, 27, 10), std::string(10, ' ')) << r;
    }
    EXPECT_FALSE(s.result.dumps[1].contains("ERROR")) << "window removed";
    EXPECT_FALSE(s.result.dumps[1].contains("Channels Complete")) << "dialog removed";
    EXPECT_EQ(s.image_after, s.image) << "nothing written";
}

// A channel file may hold an offset of 16 MHz or more, which the record's four bits would
// alter: the Write names the first such channel and touches nothing.
TEST(RadioWrite, RefusesAChannelItCannotHoldBeforeTouchingIt) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.table = channel_file(true, true, {row(5, "146.5200", "+00.6000", "Tone", "100.0"),
                                        row(12, "146.5200", "-16.0000", "None", "None "),
                                        row(15, "146.5200", "+20.0000", "Tone", "100.0")});
    s.keys = "{dump} A-r w {dump} Enter {dump} A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    ASSERT_GE(s.result.dumps.size(), 3u);
    EXPECT_TRUE(s.result.dumps[0].contains("T.TXT")) << "the table loads";
    EXPECT_TRUE(s.result.dumps[0].contains("  005   │ 146.5200  │ +00.6000"));
    EXPECT_TRUE(s.result.dumps[1].contains("Offset Too Large For The Radio; Channel 12"))
        << s.result.dumps[1].all();
    EXPECT_FALSE(s.result.dumps[2].contains("Channels Complete")) << "dialog removed";
    EXPECT_EQ(s.image_after, s.image) << "nothing written";
    EXPECT_EQ(s.table_after, s.table);
}

TEST(RadioWrite, AKeyStopsItAfterTheChannelInHand) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.table = twenty_channels_of_146_52();
    s.keys = "A-r w " + repeat("!{dump}", 9) + "!A-x {dump}";
    s.run();
    EXPECT_EQ(s.result.status, 3) << "the stopping key never reached the main loop";
    ASSERT_GE(s.result.dumps.size(), 10u);
    EXPECT_EQ(percentage(s.result.dumps[8]), " 44%");
    EXPECT_EQ(bar_cells(s.result.dumps[8]), 15);
    EXPECT_TRUE(s.result.dumps[8].contains("     Writing Channel 008 ...     "));
    EXPECT_FALSE(s.result.dumps[9].contains("Channels Complete"));
    for (int n = 0; n < 20; ++n)
        // the poll after the ninth dump reported the key: channels 0 to 9 are written
        EXPECT_EQ(get_record(s.image_after, n) == record_146_52, n <= 9) << n;
}

TEST(RadioWrite, AClickStopsItAndAWheelTurnDoesNot) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.table = twenty_channels_of_146_52();
    s.keys = "A-r w " + repeat("!{dump}", 9) + "!WheelDown(5,5) !Click(0,3) {dump}";
    s.run();
    // Taken whole by the transfer: the click never opened the File menu.
    EXPECT_EQ(s.result.status, 3);
    ASSERT_GE(s.result.dumps.size(), 10u);
    EXPECT_FALSE(s.result.dumps.back().contains("Channels Complete"));
    EXPECT_FALSE(s.result.dumps.back().contains("Save as..."));
    for (int n = 0; n < 20; ++n)
        // the poll after the ninth dump took the wheel turn, the one after it the click
        EXPECT_EQ(get_record(s.image_after, n) == record_146_52, n <= 10) << n;
}

TEST(RadioWrite, FailuresShowOneMessageAndWriteNoFurther) {
    struct Case {
        const char* name;
        int size;
        const char* options;
        std::uint8_t protect_byte;  // byte 1 of the radio's block; the table asks for 5A
        const char* message;
        std::size_t backups;  // files in the backups folder afterwards
    };
    const Case cases[] = {
        {"stores nothing, block differs", 1024, "readonly", 0x00, "Information Block Write Failed",
         1},
        {"stores nothing, block equal", 1024, "readonly", 0x5A, "Write Operation Failed; Channel 0",
         1},
        {"nothing answers", 1024, "unplugged", 0x5A, "The Unit is Not Responding", 0},
        // A backup would hold FF for block 4, which the radio never held.
        {"block 4 silent below those that answer", 2048, "blocks=0123567", 0x00,
         "Cannot Save Radio Backup; Radio Not Written", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio_session s;
        s.image = fresh_radio_image(c.size);
        s.image[0x301] = static_cast<char>(c.protect_byte);
        s.options = c.options;
        s.table = channel_file(true, true, {row(0, "146.5200", "+00.6000", "Tone", "100.0")});
        s.keys = "A-r w {dump} Enter {dump} A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0);
        ASSERT_GE(s.result.dumps.size(), 2u);
        EXPECT_TRUE(s.result.dumps[0].contains(c.message)) << s.result.dumps[0].all();
        EXPECT_FALSE(s.result.dumps[1].contains("Channels Complete"));
        EXPECT_EQ(s.image_after, s.image);
        EXPECT_EQ(s.table_after, s.table);
        const std::string backups = s.result.cwd + "/.xdg/data/axt/backups";
        std::size_t files = 0;
        if (std::filesystem::is_directory(backups))
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(backups))
                ++files;
        EXPECT_EQ(files, c.backups);
    }
}

// Every Write leaves a line in the programming log: the table's file (or "(unsaved)"), its
// fingerprint, how the Write ended and what it wrote.
TEST(RadioWrite, EachWriteLeavesALineInTheProgrammingLog) {
    const std::string table = channel_file(true, true, {row(0, "146.5200", "+00.6000", "Tone", "100.0")});
    struct log_case {
        const char* name;
        std::string table, options, keys;
        const char* result;
        const char* channels;
        bool backup;
        const char* failure;
        bool saved;  // the plan is t.txt
    };
    const log_case cases[] = {
        {"written", table, "", "A-r w A-x", "ok", "20", true, "", true},
        {"stopped by a key", table, "", "A-r w " + repeat("!{dump}", 4) + "!A-x {dump}", "stopped",
         "5", true, "", true},
        {"nothing answers", table, "unplugged", "A-r w Enter A-x", "failed", "0", false,
         "The Unit is Not Responding", true},
        {"write protected", table, "readonly", "A-r w Enter A-x", "failed", "0", true,
         "Information Block Write Failed", true},
        {"a new table", "", "", "A-r w A-x", "ok", "20", true, "", false},
        // channel 0 blanked: the table holds an unsaved change, no longer t.txt
        {"a table changed since it was opened", table, "", "Del y A-r w A-x y", "ok", "20", true, "", false},
    };
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.name);
        radio_session s;
        s.image = fresh_radio_image(1024);
        s.image[0x301] = 0x00;
        s.options = c.options;
        s.table = c.table;
        s.keys = c.keys;
        s.run();
        const std::vector<std::string> lines = lines_of(s.log_after);
        ASSERT_EQ(lines.size(), 1u) << s.log_after;
        const std::vector<std::string> f = fields_of(lines[0]);
        ASSERT_EQ(f.size(), 11u) << lines[0];
        EXPECT_TRUE(std::regex_match(f[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
        EXPECT_EQ(f[1], "axt");
        EXPECT_EQ(f[2], "write");
        EXPECT_EQ(f[3], "LPT1");
        EXPECT_EQ(f[4], c.saved ? s.result.cwd + "/t.txt" : "(unsaved)");
        EXPECT_EQ(f[5], sha256_16(c.saved ? table : channel_file(true, true, {})));
        EXPECT_EQ(f[6], c.result);
        EXPECT_EQ(f[7], c.channels);
        EXPECT_EQ(f[8].rfind(s.result.cwd + "/.xdg/data/axt/backups/", 0) == 0, c.backup) << f[8];
        EXPECT_EQ(f[9], c.failure);
        EXPECT_EQ(f[10], "v2:" + link_after(sha256_16(""), lines[0]));
        EXPECT_EQ(s.head_after, "1\t" + f[10].substr(3) + "\n");
    }
}

// A log that cannot be written leaves the Write as it was and says so after it.
TEST(RadioWrite, ALogThatCannotBeWrittenIsToldAfterTheWrite) {
    radio_session s;
    s.image = fresh_radio_image(1024);
    s.table = channel_file(true, true, {row(0, "146.5200", "+00.6000", "Tone", "100.0")});
    const std::string not_a_folder = make_temp_dir() + "/state";
    write_file(not_a_folder, "");
    s.env = {{"XDG_STATE_HOME", not_a_folder}};
    s.keys = "A-r w {dump} Enter {dump} A-x";
    s.run();
    EXPECT_EQ(s.result.status, 0);
    ASSERT_GE(s.result.dumps.size(), 2u);
    EXPECT_TRUE(s.result.dumps[0].contains("Cannot Write The Programming Log")) << s.result.dumps[0].all();
    EXPECT_TRUE(s.result.dumps[0].contains("state: not a folder")) << s.result.dumps[0].all();
    EXPECT_FALSE(s.result.dumps[0].contains("Channels Complete")) << "after the Write";
    EXPECT_FALSE(s.result.dumps[1].contains("Cannot Write The Programming Log"));
    EXPECT_EQ(get_record(s.image_after, 0), record_146_52);
}

// The cable comes off after N start conditions (unplug_after). On the 20-channel image the
// opening takes 42 of them (the block: a wake-up and 16 reads of two; the probes: block 3
// at once, blocks 4 to 7 twice each), the block write 48, each channel read 17 and each
// channel write 24. A Write's backup takes 136 after the opening: blocks 0 to 3 in 16
// sequential reads of two each, blocks 4 to 7 one unanswered address twice each.
struct cable_case {
    const char* name;
    int starts;
    const char* message;
};

TEST(RadioRead, APulledCableSaysWhereAndKeepsOrBlanksTheTable) {
    const cable_case cases[] = {
        {"during the information block", 10, "The Unit is Not Responding"},
        {"during channel 5", 42 + 5 * 17 + 8, "Read Operation Failed; Channel 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio_session s;
        s.image = fresh_radio_image(1024);
        s.image[0x301] = '\x00';
        s.image[0x302] = '\x00';
        put_record(s.image, 2, record_146_52);
        put_record(s.image, 7, record_145_6125);
        s.options = "unplug_after=" + std::to_string(c.starts);
        const std::string kept = row(150, "146.5200", "+00.6000", "Tone", "100.0");
        s.table = channel_file(true, true, {kept});
        const bool blanked = c.message[0] == 'R';
        s.keys = blanked ? "A-r r {dump} Enter F2 y A-x" : "A-r r {dump} Enter A-x {dump} n A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0);
        ASSERT_FALSE(s.result.dumps.empty());
        EXPECT_TRUE(s.result.dumps[0].contains(c.message)) << s.result.dumps[0].all();
        EXPECT_EQ(s.image_after, s.image) << "a read never changes the radio";
        if (blanked) {
            // every row blank, the options those of the radio's block
            EXPECT_EQ(s.table_after, channel_file(false, false, {}));
        } else {
            EXPECT_FALSE(s.screen_shows("Not Saved"));
            EXPECT_EQ(s.table_after, s.table);
        }
    }
}

TEST(RadioWrite, APulledCableSaysWhereAndChangesNothingPastIt) {
    struct Case {
        cable_case c;
        int written;  // records complete before the pull; the next may be part written
    };
    const Case cases[] = {
        {{"during the opening", 20, "The Unit is Not Responding"}, 0},
        {{"during the backup", 42 + 40, "Cannot Save Radio Backup; Radio Not Written"}, 0},
        {{"during the information block", 42 + 136 + 17, "Information Block Write Failed"}, 0},
        {{"during channel 4", 42 + 136 + 48 + 4 * 24 + 13, "Write Operation Failed; Channel 4"},
         4},
    };
    for (const auto& [c, written] : cases) {
        SCOPED_TRACE(c.name);
        radio_session s;
        s.image = fresh_radio_image(1024);
        s.image[0x301] = '\x00';  // the table asks for protection: the block changes
        for (int n = 0; n < 20; ++n) put_record(s.image, n, record_145_6125);
        s.table = twenty_channels_of_146_52();
        s.options = "unplug_after=" + std::to_string(c.starts);
        s.keys = "A-r w {dump} Enter {dump} A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0) << "the table stays saved";
        ASSERT_GE(s.result.dumps.size(), 2u);
        EXPECT_TRUE(s.result.dumps[0].contains(c.message)) << s.result.dumps[0].all();
        EXPECT_FALSE(s.result.dumps[0].contains("Resetting Radio"));
        EXPECT_FALSE(s.result.dumps[1].contains("Channels Complete"));
        EXPECT_EQ(s.table_after, s.table);
        // What the radio holds: the new block and records up to the pull, the old ones after
        // it, and in the record cut short each byte either old or new; nothing else changed.
        std::string intended = s.image;
        intended[0x301] = '\x5A';
        for (int n = 0; n < 20; ++n) put_record(intended, n, record_146_52);
        const bool block_written = written > 0;
        for (std::size_t a = 0; a < s.image.size(); ++a) {
            SCOPED_TRACE(a);
            const bool in_record = a >= 0x330 && a < 0x3D0;
            const int channel = in_record ? static_cast<int>(a - 0x330) / 8 : -1;
            if (a == 0x301 && block_written) {
                EXPECT_EQ(s.image_after[a], intended[a]);
            } else if (in_record && channel < written) {
                EXPECT_EQ(s.image_after[a], intended[a]);
            } else if (in_record && channel == written && std::string(c.message).starts_with("Write")) {
                EXPECT_TRUE(s.image_after[a] == s.image[a] || s.image_after[a] == intended[a]);
            } else if (a == 0x301) {
                EXPECT_TRUE(s.image_after[a] == s.image[a] || s.image_after[a] == intended[a]);
            } else {
                EXPECT_EQ(s.image_after[a], s.image[a]);
            }
        }
    }
}

TEST(RadioInformation, ReportsTheCapacity) {
    const std::pair<int, const char*> cases[] = {{2048, "  This radio has 100 channels.  "},
                                                 {1024, "  This radio has 20 channels.  "}};
    for (const auto& [size, text] : cases) {
        radio_session s;
        s.image = fresh_radio_image(size);
        s.keys = "A-r i {dump} Enter {dump} A-x";
        s.run();
        EXPECT_EQ(s.result.status, 0);
        ASSERT_GE(s.result.dumps.size(), 2u);
        EXPECT_EQ(s.result.dumps[0].at(9, 23, static_cast<int>(std::string(text).size())), text);
        EXPECT_TRUE(s.result.dumps[0].contains("OK"));
        EXPECT_TRUE(s.result.dumps[0].at(8, 20, 38).find("INFORMATION") != std::string::npos);
        EXPECT_FALSE(s.result.dumps[1].contains("This radio has"));
        EXPECT_EQ(s.image_after, s.image);
    }
}

TEST(RadioCommands, AWrongSizedImageIsNamedToTheOperator) {
    radio_session s;
    s.image = std::string(1000, '\xFF');
    s.keys = "A-r i {dump} Enter {dump} Enter A-x";
    s.run();
    ASSERT_GE(s.result.dumps.size(), 2u);
    EXPECT_TRUE(s.result.dumps[0].contains("Printer Port LPT1 Is Not Available"));
    EXPECT_TRUE(s.result.dumps[1].contains("has 1000 bytes, not 1024..2048 in steps of 256"))
        << s.result.dumps[1].all();
    EXPECT_FALSE(s.result.dumps[1].contains("/")) << "folders are left out of the box";
}

TEST(RadioCommands, AMissingPortIsReportedByItsName) {
    // A device is named with its whole path, as the operator gave it.
    const std::pair<const char*, const char*> ports[] = {
        {"none", "AXT_LPT1 is none: no such port"},
        {"/dev/parport7", "cannot open /dev/parport7: no such device (load module ppdev)"},
        {"i2c:77", "cannot open /dev/i2c-77: no such device (load module i2c-dev)"},
        {"foo", "AXT_LPT1: \"foo\" is not a port (known: LPT1, LPT2, LPT3, sim:"}};
    ASSERT_FALSE(file_exists("/dev/parport7") || file_exists("/dev/i2c-77"));
    for (const auto& [port, reason] : ports) {
        for (const char* command : {"r", "w", "i"}) {
            SCOPED_TRACE(std::string(port) + " " + command);
            radio_session s;
            s.image = fresh_radio_image(1024);
            s.port_value = port;
            s.keys = std::string("A-r ") + command + " {dump} Enter {dump} Enter {dump} A-x";
            s.run();
            EXPECT_EQ(s.result.status, 0);
            ASSERT_GE(s.result.dumps.size(), 3u);
            EXPECT_TRUE(s.result.dumps[0].contains("Printer Port LPT1 Is Not Available"))
                << s.result.dumps[0].all();
            // Then the reason, as the port layer gives it.
            EXPECT_TRUE(s.result.dumps[1].contains(reason)) << s.result.dumps[1].all();
            EXPECT_FALSE(s.result.dumps[2].contains("Not Available"));
            EXPECT_FALSE(s.result.dumps[2].contains(reason));
            EXPECT_FALSE(s.result.dumps[2].contains("Channels Complete"));
            EXPECT_FALSE(s.result.dumps[2].contains("INFORMATION"));
        }
    }
}

}  // namespace
