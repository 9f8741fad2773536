// A plan taken from one form into another and back: every conversion keeps the plan exactly,
// or says what it did not keep, or refuses; what a command writes, the program reads back.
// The real axt-cli on files in a scratch folder, judged by the files' bytes, the plans'
// fingerprints and standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axt/eeprom.h"
#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

std::string row(int n, const char* f, const char* o) {
    return channel_row_text(n, f, o, "Tone", "100.0");
}

// The options a new table has (LCD Display: Channel, Protect: Yes), which a CSV file gives.
std::string plan_of(const std::vector<std::string>& rows) { return channel_file(true, true, rows); }

// A signed zero offset goes out as its Duplex and comes back with its sign: the same plan.
TEST(CliRoundTrip, ASignedZeroOffsetComesBackFromCsvWithItsSign) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_of({
        row(1, "146.5200", "-00.0000"),
        row(2, "146.5200", "+00.0000"),
        row(3, "146.5200", " 00.0000"),
        row(4, "146.5200", "-00.6000"),
    }));
    const std::string csv = b.s.path("plan.csv");
    const run_result exported = b.cli({"export", plan, "-o", csv}, false);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const run_result imported = b.cli({"import", csv, "-o", b.s.path("back.txt")}, false);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_file(b.s.path("back.txt")), read_file(plan));
    EXPECT_EQ(b.cli({"fingerprint", csv}, false).out, b.cli({"fingerprint", plan}, false).out);
}

// What the CSV file cannot carry is said when it is written: an offset without a sign (which
// the channel file keeps, as the edit panel does, and a CSV reader takes for none), and the
// two options unless they are a new table's.
TEST(CliRoundTrip, ExportSaysWhatTheCsvDoesNotCarry) {
    bench b(fresh_radio_image(1024));
    const std::vector<std::string> rows = {row(5, "146.5200", " 00.6000"), row(9, "146.5200", "+00.6000"),
                                           row(12, "446.0000", " 01.0000")};
    const std::string unsigned_offsets = b.put("unsigned.txt", plan_of(rows));
    const std::string options = b.put("options.txt", channel_file(false, false, {rows[1]}));
    const std::string plain = b.put("plain.txt", plan_of({rows[1]}));
    struct Case {
        std::string plan;
        std::string err;
    };
    const Case cases[] = {
        {unsigned_offsets, "axt-cli: " + unsigned_offsets +
                               ": offset without a sign written as Duplex \"\", which reads back "
                               "as no offset, on channel 005, 012\n"},
        {options, "axt-cli: " + options +
                      ": LCD Display: Frequency, Protect: No not kept (a CSV file holds no LCD "
                      "display or protect option)\n"},
        {plain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        const run_result listed = b.cli({"list", c.plan}, false);
        EXPECT_EQ(listed.status, 0) << listed.err;  // the channel file reads as it was written
        const run_result r = b.cli({"export", c.plan, "-o", b.s.path("out.csv")}, false);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        const run_result csv = b.cli({"list", c.plan, "--csv"}, false);
        EXPECT_EQ(csv.err, c.err);
        EXPECT_EQ(csv.out, read_file(b.s.path("out.csv")));
    }
}

// A record may hold a frequency and offset no channel file takes (146.5200 +15.0075 transmits
// off every step): its image is refused as the file would be, never made into a file that
// list then refuses or a CSV file that cannot be read back.
TEST(CliRoundTrip, AnImageOfAChannelNoFileMayHoldIsRefused) {
    bench b(fresh_radio_image(1024));
    std::string image = fresh_radio_image(1024);
    const axt::channel_block illegal = axt::encode_channel_block("146.5200", 1, "+15.0075", 4, 2, 12);
    put_record(image, 3, {illegal[0], illegal[1], illegal[2], illegal[3], illegal[4], illegal[5],
                          illegal[6], illegal[7]});
    const std::string path = b.put("odd.bin", image);
    const std::string said =
        "axt-cli: " + path + ": Illegal Frequency/Offset Combination; Channel 3\n";
    const std::string txt = b.s.path("odd.txt"), csv = b.s.path("odd.csv");
    const std::vector<std::vector<std::string>> commands = {
        {"import", path, "-o", txt}, {"export", path, "-o", csv}, {"list", path}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, said);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(file_exists(txt));
    EXPECT_FALSE(file_exists(csv));
}

}  // namespace
