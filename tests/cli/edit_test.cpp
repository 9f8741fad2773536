// axt-cli's editing commands through the real binary: merge, sort, move, set and blank, each
// checked row by row in the channel file it writes, against diff of its input and output,
// and for every refusal leaving OUT as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

using rows = std::vector<std::string>;
using words = std::vector<std::string>;

// What a refused command or a usage error must leave in OUT: what was there.
const std::string untouched = "OUT as it was before the command\n";

// All the checks go through edit() or the bench's cli(), and the helpers rely on one convention:
// args[0] is the command and args[1] the path of the input plan, since expect_written and
// expect_unchanged read args[1] again for their comparison. The statuses the tests expect are 2
// for a usage error, 3 for a file that cannot be used or a --strict refusal, and 8 for an edit the
// plan or the radio does not allow.
struct edit_bench {
    bench b{fresh_radio_image(1024)};

    std::string plan(const std::string& name, const rows& channels, bool lcd_channel = true,
                     bool protect = true) const {
        // The path put() returns is what the tests pass on as args[1]. Both options default to
        // true here and in expect_written, so a test that changes them for its plan must pass the
        // same pair when it states what is expected.
        return b.put(name, channel_file(lcd_channel, protect, channels));
    }

    // The command with -o OUT; OUT holds `untouched` before it runs.
    run_result edit(words args, const std::string& out) const {
        // The known text goes in first, so that expect_refused can tell an OUT left alone from one
        // emptied or partly written. A test whose OUT is its own input or a folder must call cli()
        // directly, because this line would overwrite that file.
        write_file(out, untouched);
        // args is the function's own copy, so the caller's list stays without -o and can be run
        // again with another OUT.
        args.push_back("-o");
        args.push_back(out);
        return b.cli(args, false);
    }

    // A command that must succeed: OUT holds exactly the rows expected (and the options given),
    // and what it printed is what diff of its input and OUT prints.
    void expect_written(const words& args, const rows& expected, bool lcd_channel = true,
                        bool protect = true) const {
        // The file stays behind after the check, and the sort test reads it again to sort it a
        // second time.
        const std::string out = b.s.path("out.txt");
        const run_result r = edit(args, out);
        // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
        // with its next case.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(out), channel_file(lcd_channel, protect, expected));
        const run_result d = b.cli({"diff", args[1], out}, false);
        EXPECT_EQ(d.out, r.out) << "diff of the input and OUT against what the command printed";
        // diff ends with 1 when the plans differ and 0 when they do not, so the status has to
        // agree with whether the command printed any change.
        EXPECT_EQ(d.status, r.out.empty() ? 0 : 1);
    }

    // A command that must change nothing: it says so, prints nothing, and OUT is its input
    // (args[1]) byte for byte.
    void expect_unchanged(const words& args) const {
        // A name of its own keeps this run away from the out.txt that expect_written left.
        const std::string out = b.s.path("same.txt");
        const run_result r = edit(args, out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "axt-cli: no channel changed\n");
        EXPECT_EQ(read_file(out), read_file(args[1]));
    }

    // A command that must be refused with the status, saying `said` on standard error, OUT
    // untouched and nothing on standard output.
    void expect_refused(const words& args, int status, const std::string& said,
                        const std::string& out_name = "out.txt") const {
        // The name matters as well as the contents: a test passes out.bin or OUT.CSV to have the
        // output refused for its form.
        const std::string out = b.s.path(out_name);
        const run_result r = edit(args, out);
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(out), untouched);
    }
};

// The texts are the fixed-width forms of the channel file: the offset takes eight characters with
// a blank for no sign (" 00.0000"), the tone five (" 88.5", "None "). A short form such as "88.5"
// would not match OUT.
std::string row(int n, const std::string& rx, const std::string& offset, const std::string& mode,
                const std::string& tone) {
    return channel_row_text(n, rx, offset, mode, tone);
}

// Used for SCOPED_TRACE, so that a failure inside a table loop shows which command line it came
// from.
std::string joined(const words& args) {
    std::string text;
    for (const std::string& a : args) text += a + " ";
    return text;
}

// ---- merge ----------------------------------------------------------------------------------

TEST(CliMerge, ACsvIntoAPlanByNumberReplacedOrIntoEmptyRows) {
    edit_bench e;
    // The base's options (frequency display, protect off) are the output's.
    const std::string base = e.plan("base.txt",
                                    {row(0, "146.5200", " 00.0000", "None", "None "),
                                     row(3, "145.6250", "-00.6000", "Tone", " 88.5"),
                                     row(51, "433.5000", " 00.0000", "None", "None ")},
                                    false, false);
    // The CSV values have six decimals and a separate sign column, so the merge must convert them:
    // 145.725000 with "-" and 0.600000 becomes 145.7250 and -00.6000. An empty Tone column gives
    // mode None even though rToneFreq holds 88.5.
    const std::string csv_header = "Location,Frequency,Duplex,Offset,Tone,rToneFreq\n";
    const std::string line_1 = "1,145.725000,-,0.600000,Tone,88.5\n";
    const std::string line_3 = "3,145.600000,-,0.600000,Tone,100.0\n";
    const std::string line_9 = "9,146.520000,,0.000000,,88.5\n";  // base's channel 000 again
    const std::string line_51 = "51,145.000000,,0.000000,,88.5\n";
    const std::string clean = e.b.put("clean.csv", csv_header + line_1 + line_9);
    const std::string clash = e.b.put("clash.csv", csv_header + line_1 + line_3 + line_9 + line_51);

    struct merge_case {
        words args;
        rows expected;
    };
    // Channel 009 appears in no expected list, as it repeats the base's 000. With --at 50 the
    // other three, 1, 3 and 51, keep their order and take rows 50, 52 and 53.
    for (const merge_case& c : {
             merge_case{{"merge", base, clean},
                        {row(0, "146.5200", " 00.0000", "None", "None "),
                         row(1, "145.7250", "-00.6000", "Tone", " 88.5"),
                         row(3, "145.6250", "-00.6000", "Tone", " 88.5"),
                         row(51, "433.5000", " 00.0000", "None", "None ")}},
             merge_case{{"merge", base, clash, "--replace"},
                        {row(0, "146.5200", " 00.0000", "None", "None "),
                         row(1, "145.7250", "-00.6000", "Tone", " 88.5"),
                         row(3, "145.6000", "-00.6000", "Tone", "100.0"),
                         row(51, "145.0000", " 00.0000", "None", "None ")}},
             // In their order into the empty rows from 050 on, past the filled 051.
             merge_case{{"merge", base, clash, "--at", "50"},
                        {row(0, "146.5200", " 00.0000", "None", "None "),
                         row(3, "145.6250", "-00.6000", "Tone", " 88.5"),
                         row(50, "145.7250", "-00.6000", "Tone", " 88.5"),
                         row(51, "433.5000", " 00.0000", "None", "None "),
                         row(52, "145.6000", "-00.6000", "Tone", "100.0"),
                         row(53, "145.0000", " 00.0000", "None", "None ")}},
         }) {
        // The false, false pair checks that OUT carries the base's options.
        SCOPED_TRACE(joined(c.args));
        e.expect_written(c.args, c.expected, false, false);
        // expect_written does not hand back what went to standard error, so the same merge runs
        // once more into another file to read the notice.
        const run_result r = e.edit(c.args, e.b.s.path("again.txt"));
        // ADD's channel 009 is base's 000: said, naming ADD.
        EXPECT_EQ(r.err, "axt-cli: " + c.args[2] +
                             ": 1 channel already in the plan, not added twice (009 is 000)\n");
    }

    // Only rows filled on both sides count as a clash, and all of them are named in one message.
    // The duplicate 009 does not count here, nor among the 3 channels of the next refusal, where
    // row 199 is the only empty row left and 3 - 1 = 2 are missing.
    e.expect_refused({"merge", base, clash}, 8, "merge refused: rows 003, 051 are filled in both plans");
    e.expect_refused({"merge", base, clash, "--at", "199"}, 8,
                     "merge refused: 3 channels of ADD for 1 empty row from row 199 on: 2 missing");
    // These two are usage errors rather than refused merges, hence status 2: the options exclude
    // each other, and rows end at 199.
    e.expect_refused({"merge", base, clash, "--at", "50", "--replace"}, 2, "not both");
    e.expect_refused({"merge", base, clash, "--at", "200"}, 2, "--at 200");
    // --strict refuses a CSV file whose values would draw a notice, as import does.
    const std::string named = e.b.put("named.csv", "Location,Name,Frequency\n7,Town,146.500000\n");
    // The same file is run with and without --strict: with it the dropped Name column is an error
    // of status 3, without it only a notice, and channel 007 is still merged.
    e.expect_refused({"merge", base, named, "--strict"}, 3, "refused by --strict");
    const run_result noted = e.edit({"merge", base, named}, e.b.s.path("named.txt"));
    EXPECT_EQ(noted.status, 0);
    EXPECT_EQ(noted.err, "axt-cli: " + named + ": Name not kept on 1 line (the radio has no channel names)\n");
    EXPECT_EQ(noted.out, "007  (empty) -> rx 146.5000 offset 00.0000 mode None tone None\n");
}

// Merging nothing must not rewrite the base in any way, whichever form the empty plan comes in: a
// channel file, a CSV file with only its header, or a radio image.
TEST(CliMerge, APlanMergedWithAnEmptyOneComesBackByteForByte) {
    edit_bench e;
    const std::string base = e.plan("base.txt", hundred_rows(), false, true);
    // This plan has the frequency display option the other way round from the base, so the byte
    // comparison also shows that ADD's options are not taken over.
    const std::string empty = e.plan("empty.txt", {});
    const std::string empty_csv = e.b.put("empty.csv", "Location,Frequency\n");
    const std::string empty_image = e.b.put("empty.bin", fresh_radio_image(2048));
    for (const std::string& add : {empty, empty_csv, empty_image}) {
        SCOPED_TRACE(add);
        e.expect_unchanged({"merge", base, add});
    }
}

// ---- sort -----------------------------------------------------------------------------------

TEST(CliSort, EachKeyPacksTheRowsStablyAndASortedPlanStaysAsItIs) {
    edit_bench e;
    // Sorting changes the row numbers, so the channels are known by their receive frequency; ch7
    // is in two rows on purpose, to give a tie.
    const std::string ch2 = "446.0000", ch5 = "145.6250", ch7 = "145.5000", ch55 = "050.0250";
    const std::string plan =
        e.plan("plan.txt", {row(2, ch2, " 00.0000", "None", "None "),
                            row(5, ch5, "-00.6000", "Tone", " 88.5"),     // transmits 145.0250
                            row(7, ch7, "+02.0000", "T/TSQ", " 67.0"),    // 147.5000
                            row(10, ch7, " 00.0000", "None", "None "),    // the same receive
                            row(55, ch55, "+01.0000", "Tone", "100.0"),   // 51.0250
                            row(120, "146.5200", " 00.0000", "None", "None ")});
    struct sort_case {
        words args;
        rows expected;
    };
    // Stability shows in the tie: rows 7 and 10 both receive 145.5000, and by receive they stay in
    // that order as rows 1 and 2. By transmit they part, because 145.5000 + 2.0000 = 147.5000 puts
    // the first one behind 146.5200.
    for (const sort_case& c : {
             sort_case{{"sort", plan},
                       {row(0, ch55, "+01.0000", "Tone", "100.0"),
                        row(1, ch7, "+02.0000", "T/TSQ", " 67.0"),
                        row(2, ch7, " 00.0000", "None", "None "),
                        row(3, ch5, "-00.6000", "Tone", " 88.5"),
                        row(4, "146.5200", " 00.0000", "None", "None "),
                        row(5, ch2, " 00.0000", "None", "None ")}},
             sort_case{{"sort", plan, "--by", "transmit"},
                       {row(0, ch55, "+01.0000", "Tone", "100.0"),
                        row(1, ch5, "-00.6000", "Tone", " 88.5"),
                        row(2, ch7, " 00.0000", "None", "None "),
                        row(3, "146.5200", " 00.0000", "None", "None "),
                        row(4, ch7, "+02.0000", "T/TSQ", " 67.0"),
                        row(5, ch2, " 00.0000", "None", "None ")}},
             // Mode None first, in their order; then by tone.
             sort_case{{"sort", plan, "--by=tone"},
                       {row(0, ch2, " 00.0000", "None", "None "),
                        row(1, ch7, " 00.0000", "None", "None "),
                        row(2, "146.5200", " 00.0000", "None", "None "),
                        row(3, ch7, "+02.0000", "T/TSQ", " 67.0"),
                        row(4, ch5, "-00.6000", "Tone", " 88.5"),
                        row(5, ch55, "+01.0000", "Tone", "100.0")}},
             // Only the rows named; 010 and 120 stay where they are.
             sort_case{{"sort", plan, "0-9,50-59"},
                       {row(0, ch55, "+01.0000", "Tone", "100.0"),
                        row(1, ch7, "+02.0000", "T/TSQ", " 67.0"),
                        row(2, ch5, "-00.6000", "Tone", " 88.5"),
                        row(3, ch2, " 00.0000", "None", "None "),
                        row(10, ch7, " 00.0000", "None", "None "),
                        row(120, "146.5200", " 00.0000", "None", "None ")}},
             // Packed into the rows named, in their order: 005, 006, then 050.
             sort_case{{"sort", plan, "5-6,50-59,120", "--by", "tone"},
                       {row(2, ch2, " 00.0000", "None", "None "),
                        row(5, "146.5200", " 00.0000", "None", "None "),
                        row(6, ch5, "-00.6000", "Tone", " 88.5"),
                        row(7, ch7, "+02.0000", "T/TSQ", " 67.0"),
                        row(10, ch7, " 00.0000", "None", "None "),
                        row(50, ch55, "+01.0000", "Tone", "100.0")}},
         }) {
        SCOPED_TRACE(joined(c.args));
        e.expect_written(c.args, c.expected);
        // The sorted plan sorted again the same way: nothing changes, byte for byte.
        const std::string sorted = e.b.put("sorted.txt", read_file(e.b.s.path("out.txt")));
        // Only the input is exchanged; the key and the rows named stay the same. Rows already
        // packed and in order must come out where they are, also for a partial sort such as
        // 5-6,50-59,120, whose channels already stand in 5, 6 and 50.
        words again = c.args;
        again[1] = sorted;
        e.expect_unchanged(again);
    }
    // An unknown key and a second ROWS argument are both usage errors; several ranges have to be
    // joined with commas in one argument.
    e.expect_refused({"sort", plan, "--by", "name"}, 2, "--by name");
    e.expect_refused({"sort", plan, "0-9", "20"}, 2, "usage: axt-cli sort");
}

// ---- move -----------------------------------------------------------------------------------

// Six distinct channels in rows 0, 1, 2, 5, 10 and 11, each named by the row it starts in.
std::string channel_of(int start, int number) {
    // start is an index into this table and must be one of 0, 1, 2, 5, 10 or 11, the entries that
    // hold a frequency. The frequency identifies the channel wherever it goes, while number is the
    // row it is expected in.
    static const char* frequencies[] = {"145.0000", "145.0125", "145.0250", "", "", "145.0500",
                                        "", "", "", "", "145.1000", "145.1125"};
    return row(number, frequencies[start], " 00.0000", "None", "None ");
}

TEST(CliMove, ABlockMovedOrInsertedRowByRow) {
    edit_bench e;
    rows start;
    // Each channel starts in the row it is named after, so a pair such as {10, 1} in the cases
    // below reads as row 10 having gone to row 1.
    for (const int r : {0, 1, 2, 5, 10, 11}) start.push_back(channel_of(r, r));
    const std::string plan = e.plan("plan.txt", start);
    struct move_case {
        words args;
        std::vector<std::pair<int, int>> placed;  // the channel of row first now in row second
    };
    // With --insert, the rows from the target on make room by the length of the block: for 10-11
    // to 1, channels 1, 2 and 5 go up by two to 3, 4 and 7. The rows a block leaves are not closed
    // up: after 3-5 goes to 196, channels 10 and 11 stay where they were, and channel 5, third in
    // its block, lands in 198.
    for (const move_case& c : {
             move_case{{"move", plan, "10-11", "--to", "1", "--insert"},
                       {{0, 0}, {10, 1}, {11, 2}, {1, 3}, {2, 4}, {5, 7}}},
             move_case{{"move", plan, "10-11", "--to", "20"},
                       {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {10, 20}, {11, 21}}},
             // Onto itself in part, and its empty rows with it.
             move_case{{"move", plan, "0-2", "--to", "2"},
                       {{0, 2}, {1, 3}, {2, 4}, {5, 5}, {10, 10}, {11, 11}}},
             move_case{{"move", plan, "5", "--to", "199"},
                       {{0, 0}, {1, 1}, {2, 2}, {10, 10}, {11, 11}, {5, 199}}},
             move_case{{"move", plan, "3-5", "--to", "196", "--insert"},
                       {{0, 0}, {1, 1}, {2, 2}, {10, 10}, {11, 11}, {5, 198}}},
         }) {
        SCOPED_TRACE(joined(c.args));
        rows expected;
        // The channel file lists its rows by number, so the pairs are put in order of their
        // destination before the expected text is built; in the case {5, 199} that is also the
        // order written, in {10, 1} it need not be.
        std::vector<std::pair<int, int>> in_order = c.placed;
        std::sort(in_order.begin(), in_order.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [from, to] : in_order) expected.push_back(channel_of(from, to));
        e.expect_written(c.args, expected);
    }

    // Without --insert a filled target row outside the block refuses the move. Rows 0-1 would land
    // in 4 and 5, of which 5 is filled; 9-11 to 198 would put row 11 at 200, past the end.
    e.expect_refused({"move", plan, "0-1", "--to", "4"}, 8, "move refused: 000-001 --to 004: row 005 is filled");
    e.expect_refused({"move", plan, "0-2", "--to", "9"}, 8, "rows 010-011 are filled");
    e.expect_refused({"move", plan, "9-11", "--to", "198"}, 8, "row 011 is past row 199");
    // The last two rows are filled, so an insert has nowhere to push them. One row of room pushes
    // only 199 out, as 198 moves to 199; two rows push out both.
    const std::string full = e.plan("full.txt", {channel_of(0, 0), channel_of(5, 198), channel_of(10, 199)});
    e.expect_refused({"move", full, "0", "--to", "1", "--insert"}, 8,
                     "000-000 --to 001 --insert: row 199 is pushed past row 199");
    e.expect_refused({"move", full, "0-1", "--to", "50", "--insert"}, 8, "rows 198-199 are pushed past row 199");
    // Two neighbouring rows written as a list are still not a block: move wants a single row or
    // one range, with the lower row first.
    e.expect_refused({"move", plan, "0,1", "--to", "5"}, 2, "move takes one block");
    e.expect_refused({"move", plan, "2-1", "--to", "5"}, 2, "ROWS \"2-1\"");
    e.expect_refused({"move", plan, "0-1"}, 2, "move needs --to");
}

// ---- set ------------------------------------------------------------------------------------

TEST(CliSet, FieldsOfTheRowsSetAndEmptyRowsLeftEmptyUnlessGivenAFrequency) {
    edit_bench e;
    const std::string r10 = row(10, "145.6250", "-00.6000", "Tone", " 88.5");
    const std::string r12 = row(12, "439.1000", "-07.6000", "T/TSQ", "100.0");
    const std::string r20 = row(20, "146.5200", " 00.0000", "None", "None ");
    const std::string plan = e.plan("plan.txt", {r10, r12, r20});
    struct set_case {
        words args;
        rows expected;
    };
    // Fields not given keep their value, with two exceptions to know: mode=None also clears the
    // tone, and a zero offset loses its sign, so that offset=-0 is written as " 00.0000". Short
    // values are filled out to the file's form, 145.5 to 145.5000 and +1.6 to +01.6000.
    for (const set_case& c : {
             // A tone on a range holding empty rows: those stay empty.
             set_case{{"set", plan, "10-15", "tone=123"},
                      {row(10, "145.6250", "-00.6000", "Tone", "123.0"),
                       row(12, "439.1000", "-07.6000", "T/TSQ", "123.0"), r20}},
             // An empty row given a frequency starts as a new channel of the edit panel.
             set_case{{"set", plan, "13", "receive=145.5"},
                      {r10, r12, row(13, "145.5000", " 00.0000", "None", "None "), r20}},
             set_case{{"set", plan, "13,15", "receive=433.5", "offset=+1.6", "mode=Tone", "tone=88.5"},
                      {r10, r12, row(13, "433.5000", "+01.6000", "Tone", " 88.5"),
                       row(15, "433.5000", "+01.6000", "Tone", " 88.5"), r20}},
             set_case{{"set", plan, "20", "mode=T/TSQ", "tone=67"},
                      {r10, r12, row(20, "146.5200", " 00.0000", "T/TSQ", " 67.0")}},
             set_case{{"set", plan, "10", "offset=-0"},
                      {row(10, "145.6250", " 00.0000", "Tone", " 88.5"), r12, r20}},
             set_case{{"set", plan, "0-199", "mode=None"},
                      {row(10, "145.6250", "-00.6000", "None", "None "),
                       row(12, "439.1000", "-07.6000", "None", "None "), r20}},
             // A tone mode on a channel that holds a tone keeps it.
             set_case{{"set", plan, "12", "mode=Tone", "receive=439.0000"},
                      {r10, row(12, "439.0000", "-07.6000", "Tone", "100.0"), r20}},
         }) {
        SCOPED_TRACE(joined(c.args));
        e.expect_written(c.args, c.expected);
    }

    // The values a channel already has, in the forms list writes and short ones: no change.
    for (const words& same : {
             words{"set", plan, "10", "receive=145.6250", "offset=-00.6000", "mode=Tone", "tone=88.5"},
             words{"set", plan, "10", "receive=145.625", "offset=-0.6", "tone=088.5"},
             words{"set", plan, "20", "offset=0", "mode=None", "tone=None"},
             words{"set", plan, "11", "tone=100"},  // an empty row stays empty
         }) {
        SCOPED_TRACE(joined(same));
        e.expect_unchanged(same);
    }
}

// A frequency that cannot be read is quoted as typed, as in "1450: Bad Frequency", while one that
// was read but is not allowed is shown in full form, as in 005.0000 for 5. The texts expected
// below depend on that difference.
TEST(CliSet, AValueTheReaderOrTheRadioRefusesNamesRowAndField) {
    edit_bench e;
    const std::string plan = e.plan("plan.txt", {row(10, "145.6250", "-00.6000", "Tone", " 88.5"),
                                                 row(20, "146.5200", " 00.0000", "None", "None ")});
    struct refusal {
        words set;
        std::string said;
    };
    // Some values are fine alone and fail only with what the channel holds: 10.5 with the held
    // offset of -0.6 would transmit on 9.9, and a tone on row 20 has no tone mode to go with. Mode
    // names must match exactly, so neither "tone" nor "Tonex" passes.
    for (const refusal& c : {
             refusal{{"10", "receive=145.1225"}, "row 010, receive 145.1225: Illegal Frequency"},
             refusal{{"10", "receive=5"}, "row 010, receive 005.0000: Illegal Frequency"},
             refusal{{"10", "receive=abc"}, "row 010, receive abc: Bad Frequency"},
             refusal{{"10", "receive=1450"}, "row 010, receive 1450: Bad Frequency"},
             refusal{{"10", "receive=145.62500"}, "row 010, receive 145.62500: Bad Frequency"},
             refusal{{"10", "offset=-0.613"}, "row 010, offset -00.6130: Bad Offset"},
             refusal{{"10", "offset=0.6"}, "row 010, offset 00.6000: Bad Offset (a non-zero offset needs + or -)"},
             refusal{{"10", "receive=10.5"},
                     "row 010, receive 010.5000 with offset -00.6000: Illegal Frequency/Offset Combination"},
             refusal{{"10", "offset=+16"}, "row 010, offset +16.0000: Offset Too Large For The Radio"},
             refusal{{"10", "mode=tone"}, "row 010, mode tone: Bad CTCSS"},
             refusal{{"10", "mode=Tonex"}, "row 010, mode Tonex: Bad CTCSS"},
             refusal{{"10", "mode=None1"}, "row 010, mode None1: Bad CTCSS"},
             refusal{{"10", "tone=88.4"}, "row 010, tone 88.4: Bad Tone"},
             refusal{{"10", "tone=None"}, "row 010, tone None: mode Tone needs a tone"},
             refusal{{"20", "tone=88.5"},
                     "row 020, tone 88.5: the mode stays None (give mode=Tone or mode=T/TSQ with it)"},
             refusal{{"20", "mode=Tone"}, "row 020, mode Tone: a tone is needed, and none is given or held"},
             refusal{{"15", "receive=145.5", "mode=T/TSQ"}, "row 015, mode T/TSQ: a tone is needed"},
             // Every row is judged; the one refused is named, and nothing is written.
             refusal{{"0-199", "tone=100"}, "set refused: row 020, tone 100.0: the mode stays None"},
         }) {
        words args = {"set", plan};
        args.insert(args.end(), c.set.begin(), c.set.end());
        SCOPED_TRACE(joined(args));
        // One entry already begins with "set refused: " and the others with "row", so everything
        // before "row" is cut and the prefix added once. Each text in this table must therefore
        // contain "row", or substr would throw.
        e.expect_refused(args, 8, "set refused: " + c.said.substr(c.said.find("row")));
    }
    // These fail on the form of the command line, before any channel is judged, so they end with 2
    // rather than 8 and their text is compared whole.
    for (const refusal& c : {
             refusal{{"10", "colour=red"}, "\"colour=red\" is no FIELD=VALUE"},
             refusal{{"10", "tone"}, "\"tone\" is no FIELD=VALUE"},
             refusal{{"10", "tone=67", "tone=88.5"}, "set gives tone twice"},
             refusal{{"200", "tone=88.5"}, "ROWS \"200\""},
             refusal{{"10-5", "tone=88.5"}, "ROWS \"10-5\""},
             refusal{{"1,,2", "tone=88.5"}, "ROWS \"1,,2\""},
             refusal{{"10"}, "usage: axt-cli set"},
         }) {
        words args = {"set", plan};
        args.insert(args.end(), c.set.begin(), c.set.end());
        SCOPED_TRACE(joined(args));
        e.expect_refused(args, 2, c.said);
    }
}

// ---- blank ----------------------------------------------------------------------------------

TEST(CliBlank, TheRowsEmptied) {
    edit_bench e;
    const std::string plan = e.plan("plan.txt", hundred_rows());
    rows expected;
    // hundred_rows() holds row n at index n, so the rows to keep are picked by number: 13-19,
    // 21-49 and 60-99. Rows 150-199 are empty from the start, and blanking them is no error.
    for (int n = 0; n < 100; ++n)
        if (n > 12 && n != 20 && (n < 50 || n > 59)) expected.push_back(hundred_rows()[static_cast<std::size_t>(n)]);
    e.expect_written({"blank", plan, "0-12,20,50-59,150-199"}, expected);
    // A plan in another form: its image gives the same channels and options.
    const std::string image = e.b.s.path("plan.hex");
    // The image is made from the same plan, so the expected rows also hold for it; expect_written
    // then gives the image to diff as the input side.
    ASSERT_EQ(e.b.cli({"image", plan, "-o", image}, false).status, 0);
    e.expect_written({"blank", image, "0-12,20,50-59,150-199"}, expected);
}

// ---- what every editing command does with its input and OUT ------------------------------

struct command_case {
    // The word "add.txt" among the arguments is a placeholder: the tests replace it with the full
    // path of the plan they wrote under that name.
    std::string name;
    words args;  // after the plan
};

// Varied channels, each of a tone mode, so that set can give every one a tone.
rows tone_rows() {
    // Rows of mode None are left out because set refuses a tone for them, and one such row in 0-9
    // would refuse the whole command. The rows kept hold their own numbers, so gaps remain where
    // others were.
    rows tones;
    for (const std::string& r : hundred_rows())
        if (r.find("None") == std::string::npos) tones.push_back(r);
    return tones;
}

// The arguments are chosen so that each command really changes the plan of tone rows; the dry-run
// test asserts that something was printed and would otherwise compare nothing with nothing.
const std::vector<command_case> every_command = {
    {"merge", {"add.txt"}},
    {"sort", {"--by", "tone"}},
    {"move", {"0-2", "--to", "150"}},
    {"set", {"0-9", "tone=100"}},
    {"blank", {"3-5"}},
};

TEST(CliEdit, DryRunWritesNothingAndOutMayBeTheInputReplacedWhole) {
    edit_bench e;
    const std::string plan = e.plan("plan.txt", tone_rows(), false, false);
    const std::string add = e.plan("add.txt", {row(150, "433.5000", " 00.0000", "None", "None ")});
    // Every command starts from the same plan, which none of them writes to, so the order of the
    // table does not matter.
    for (const command_case& c : every_command) {
        SCOPED_TRACE(c.name);
        words args = {c.name, plan};
        for (const std::string& a : c.args) args.push_back(a == "add.txt" ? add : a);
        const std::string out = e.b.s.path("out.txt");
        const run_result wrote = e.edit(args, out);
        ASSERT_EQ(wrote.status, 0) << wrote.err;
        ASSERT_NE(wrote.out, "");
        const std::string written = read_file(out);

        // --dry-run: the same lines, OUT not written.
        ASSERT_EQ(std::remove(out.c_str()), 0);
        // cli() is called directly here, as edit() would create OUT itself and the check that the
        // file does not exist could not hold.
        words dry = args;
        dry.insert(dry.end(), {"--dry-run", "-o", out});
        const run_result r = e.b.cli(dry, false);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, wrote.out);
        EXPECT_EQ(r.err, "axt-cli: " + out + ": not written (--dry-run)\n");
        EXPECT_FALSE(file_exists(out));

        // OUT the input itself: replaced whole by the same file, its other link kept.
        const std::string copy = e.b.put("copy.txt", read_file(plan));
        const std::string link = e.b.s.path("link.txt");
        // A hard link shows how the input is replaced: had a new file been renamed over copy.txt,
        // the link would still hold the old bytes. Reading the new text through it proves that the
        // same file was written.
        ASSERT_EQ(::link(copy.c_str(), link.c_str()), 0);
        words in_place = args;
        in_place[1] = copy;
        in_place.insert(in_place.end(), {"-o", copy});
        const run_result replaced = e.b.cli(in_place, false);
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(replaced.out, wrote.out);
        EXPECT_EQ(read_file(copy), written);
        EXPECT_EQ(read_file(link), written);
        // The link has to go before the next command, because link() fails when the name already
        // exists.
        ASSERT_EQ(std::remove(link.c_str()), 0);
    }
}

TEST(CliEdit, OutOfAnotherFormOrAnUnreadableInputIsRefusedTouchingNothing) {
    edit_bench e;
    const std::string plan = e.plan("plan.txt", tone_rows());
    // The plan to merge may be empty, since no command in this test gets as far as writing a
    // result.
    const std::string add = e.plan("add.txt", {});
    // A CSV file under a channel file's name: written over, it would be lost.
    const std::string csv = e.b.put("csv.txt", "Location,Frequency\n1,146.520000\n");
    const std::string folder = e.b.s.path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const command_case& c : every_command) {
        SCOPED_TRACE(c.name);
        // Builds the command's arguments around a given input, so that each kind of refusal can be
        // tried with the same command.
        const auto with = [&](const std::string& input) {
            words args = {c.name, input};
            for (const std::string& a : c.args) args.push_back(a == "add.txt" ? add : a);
            return args;
        };
        // The form of OUT is judged by its extension, in capitals too.
        for (const char* name : {"out.bin", "out.hex", "OUT.CSV"})
            e.expect_refused(with(plan), 2, "the output is a channel file", name);
        e.expect_refused(with(e.b.s.path("missing.txt")), 3, "missing.txt");

        // Here the input is readable and its name fits a channel file; only what it contains gives
        // it away. cli() is used directly, because edit() would replace the CSV text before the
        // command saw it.
        words over_csv = with(csv);
        over_csv.insert(over_csv.end(), {"-o", csv});
        const run_result r = e.b.cli(over_csv, false);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("which is no channel file"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(csv), "Location,Frequency\n1,146.520000\n");

        words into_folder = with(plan);
        into_folder.insert(into_folder.end(), {"-o", folder});
        const run_result f = e.b.cli(into_folder, false);
        // The arguments are in order and only writing fails, hence 3 instead of 2. Nothing may be
        // printed either, as the lines on standard output would report changes that no file holds.
        EXPECT_EQ(f.status, 3) << f.err;
        EXPECT_EQ(f.out, "");
    }
}

}  // namespace
