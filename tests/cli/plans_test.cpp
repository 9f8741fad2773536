// axt-cli's plan commands through the real binary: check's findings and diff of plans in
// every form, and of a plan and the simulated radio it went into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// The exact line axt-cli writes to standard error when a check has no bands to go by. It is
// compared whole, so a change of its wording in the program must be made here too.
const std::string no_bands_note =
    "axt-cli: no allowed bands (no bands file, no --allow): transmit frequencies not checked\n";

// Rows 1, 3 and 7 are alike, while 5, 6 and 8 each differ from them in the one field noted beside
// the row. A duplicate is reported against the first of its kind, so 007 names 001 and not 003,
// and a near-duplicate gives no finding at all.
TEST(CliCheck, NamesEveryFindingByChannelAndExitsOne) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put(
        "plan.txt",
        channel_file(true, true,
                     {channel_row_text(1, "145.6250", "-00.6000", "Tone", " 88.5"),
                      channel_row_text(3, "145.6250", "-00.6000", "Tone", " 88.5"),
                      channel_row_text(5, "145.6250", "-00.6000", "Tone", "100.0"),   // tone
                      channel_row_text(6, "145.6250", "-00.6000", "T/TSQ", " 88.5"),  // mode
                      channel_row_text(7, "145.6250", "-00.6000", "Tone", " 88.5"),
                      channel_row_text(8, "145.6250", "+00.6000", "Tone", " 88.5"),   // offset
                      channel_row_text(12, "148.0000", "+00.6000", "None", "None "),
                      channel_row_text(20, "440.0000", "+20.0000", "None", "None "),
                      channel_row_text(150, "146.5200", " 00.0000", "None", "None ")}));
    // The transmit frequency is receive plus offset: channel 12 sends on 148.0000 + 0.6000 =
    // 148.6000, above 148. Channel 20 sends on 440 + 20 = 460, the very edge of 430-460, and gets
    // no band finding, just the one about its offset.
    const run_result r = b.cli({"check", plan, "--allow", "144-148,430-460"}, false);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "003  identical to 001\n"
              "007  identical to 001\n"
              "012  transmits on 148.6000 MHz, outside the bands of --allow\n"
              "020  Offset Too Large For The Radio; Channel 20\n"
              "150  beyond channel 099: no radio holds it, and a Write refuses the table\n");
    EXPECT_EQ(r.err, "");

    // Without bands the frequencies are not checked, and it says so.
    const run_result unchecked = b.cli({"check", plan}, false);
    // The status stays 1 because the duplicates, the large offset and channel 150 are found
    // without any bands.
    EXPECT_EQ(unchecked.status, 1);
    EXPECT_EQ(unchecked.out.find("transmits on"), std::string::npos) << unchecked.out;
    EXPECT_EQ(unchecked.err, no_bands_note);
}

// The sample itself must stay free of findings: a repeated channel in club.txt, or one
// transmitting outside the bands allowed below, makes all three forms fail here.
TEST(CliCheck, ACleanPlanInAnyFormExitsZero) {
    bench b(fresh_radio_image(1024));
    const std::string sample = src_dir() + "/samples/club.txt";
    const std::string csv = b.s.path("club.csv"), image = b.s.path("club.hex");
    // The CSV file and the image are made from the sample first; ASSERT ends the test if either
    // fails, since the loop reads both.
    ASSERT_EQ(b.cli({"export", sample, "-o", csv}, false).status, 0);
    ASSERT_EQ(b.cli({"image", sample, "-o", image}, false).status, 0);
    for (const std::string& plan : {sample, csv, image}) {
        SCOPED_TRACE(plan);
        const run_result r = b.cli({"check", plan, "--allow", "50-52,144-148,430-440,446-446.2"}, false);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    // A plan that cannot be opened gives 3, which a script can tell from the 1 of a plan with
    // findings.
    EXPECT_EQ(b.cli({"check", b.s.path("missing.txt")}, false).status, 3);
}

// Three channels with a plus, a minus and no offset, shared by the diff tests. The expected texts
// below quote these values, so a change here must be carried into them.
std::vector<std::string> base_rows() {
    return {channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"),
            channel_row_text(3, "145.6125", "-00.6000", "T/TSQ", " 88.5"),
            channel_row_text(7, "446.0050", " 00.0000", "None", "None ")};
}

// Channel 0 is the same in both plans and is not printed. Channel 3 lists just the fields that
// changed, so its equal offset is left out, while channels 7 and 9, each held by one plan alone,
// are given in full against (empty).
TEST(CliDiff, TwoPlansChannelByChannelFieldByField) {
    bench b(fresh_radio_image(1024));
    const std::string a = b.put("a.txt", channel_file(true, true, base_rows()));
    const std::string same = b.put("same.txt", channel_file(true, true, base_rows()));
    const std::string other = b.put(
        "b.txt", channel_file(false, true,
                              {channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"),
                               channel_row_text(3, "145.0000", "-00.6000", "Tone", "123.0"),
                               channel_row_text(9, "433.5000", " 00.0000", "None", "None ")}));
    const run_result equal = b.cli({"diff", a, same}, false);
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(equal.out, "");

    const run_result r = b.cli({"diff", a, other}, false);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "options  LCD Display: Channel -> Frequency\n"
              "003  rx 145.6125 -> 145.0000, mode T/TSQ -> Tone, tone 88.5 -> 123.0\n"
              "007  rx 446.0050 offset 00.0000 mode None tone None -> (empty)\n"
              "009  (empty) -> rx 433.5000 offset 00.0000 mode None tone None\n");
    EXPECT_EQ(r.err, "");

    // Usage and files as the other commands.
    EXPECT_EQ(b.cli({"diff", a}, false).status, 2);
    // Two radios cannot be compared, even with a port given: at most one side may be the word
    // radio.
    EXPECT_EQ(b.cli({"diff", "radio", "radio"}).status, 2);
    EXPECT_EQ(b.cli({"diff", a, same}).status, 0) << "--port without the radio is not used";
    // The option --fast is a usage error between two files, though it is accepted below where one
    // side is the radio.
    EXPECT_EQ(b.cli({"diff", a, same, "--fast"}, false).status, 2);
    EXPECT_EQ(b.cli({"diff", a, b.s.path("missing.txt")}, false).status, 3);
}

// A CSV file is read back with LCD Display: Channel and Protect: Yes, as the last expectation
// shows. The sample equals its CSV only while it holds those same two options.
TEST(CliDiff, APlanItsCsvAndItsImageAreTheSamePlan) {
    bench b(fresh_radio_image(1024));
    const std::string sample = src_dir() + "/samples/club.txt";
    const std::string csv = b.s.path("club.csv"), image = b.s.path("club.bin");
    ASSERT_EQ(b.cli({"export", sample, "-o", csv}, false).status, 0);
    ASSERT_EQ(b.cli({"image", sample, "-o", image}, false).status, 0);
    for (const std::string& other : {csv, image}) {
        const run_result r = b.cli({"diff", sample, other}, false);
        EXPECT_EQ(r.status, 0) << other << ": " << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A CSV file carries no options: a plan with others differs from its CSV by them alone.
    const std::string protect_off = b.put("off.txt", channel_file(false, false, base_rows()));
    // This export replaces the sample's CSV at the same path, so the diff below reads the rows of
    // off.txt.
    ASSERT_EQ(b.cli({"export", protect_off, "-o", csv}, false).status, 0);
    const run_result r = b.cli({"diff", protect_off, csv}, false);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "options  LCD Display: Frequency -> Channel, Protect: No -> Yes\n");
}

// Channel 0 of base_rows as a Write stores it. Its fourth byte, 00, is the one the test below
// alters.
const record_bytes record_146_52 = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};

// The stages build on one another: the radio keeps each change made to its image, so the mark put
// into channel 0 is still there in the later comparisons, and their order matters.
TEST(CliDiff, APlanAndTheRadioItWentIntoAndTheBytesOnlyBytesShow) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, base_rows()));
    ASSERT_EQ(b.cli({"write", plan, "--no-backup"}).status, 0);
    // Straight after the Write no difference may show, whichever side the radio is on, and with
    // --bytes no stored byte may differ either.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", plan, "radio"}, {"diff", "radio", plan, "--fast"},
          {"diff", plan, "radio", "--bytes"}}) {
        const run_result r = b.cli(args);
        EXPECT_EQ(r.status, 0) << args[1] << args[2] << ": " << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }

    // A mark in the byte a Write leaves 0: the channel reads the same, its bytes differ.
    std::string image = b.image();
    // The expected byte lines below are spelled out from this record, so the test stops here if
    // the Write left anything else.
    ASSERT_EQ(get_record(image, 0), record_146_52);
    image[static_cast<std::size_t>(record_address(0) + 3)] = '\x5C';
    write_file(b.radio(), image);
    const run_result decoded = b.cli({"diff", plan, "radio"});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    const run_result bytes = b.cli({"diff", plan, "radio", "--bytes"});
    EXPECT_EQ(bytes.status, 1) << bytes.err;
    EXPECT_EQ(bytes.out, "000  81 46 52 00 60 00 06 0C -> 81 46 52 5C 60 00 06 0C\n");
    // The radio's memory saved as an image file gives the same bytes.
    const std::string saved = b.put("radio.hex", "");
    // The backup goes over the empty file that put has just made at that path.
    ASSERT_EQ(b.cli({"backup", "-o", saved}).status, 0);
    // Both sides are files now, so no port is passed. The saved memory is named first, which turns
    // the line round: 5C stands left of the arrow and 00 right.
    const run_result from_file = b.cli({"diff", saved, plan, "--bytes"}, false);
    EXPECT_EQ(from_file.status, 1) << from_file.err;
    EXPECT_EQ(from_file.out, "000  81 46 52 5C 60 00 06 0C -> 81 46 52 00 60 00 06 0C\n");

    // A channel and an option the radio holds otherwise.
    image[0x302] = 0x00;  // frequency display
    // Clearing the first byte of the record is enough: the other seven stay, yet the channel reads
    // as (empty).
    image[static_cast<std::size_t>(record_address(7))] = 0x00;  // channel 7 emptied
    write_file(b.radio(), image);
    const run_result changed = b.cli({"diff", plan, "radio"});
    EXPECT_EQ(changed.status, 1) << changed.err;
    // Channel 0 is missing from this list although its marked byte still differs, because the
    // decoded comparison does not see it.
    EXPECT_EQ(changed.out,
              "options  LCD Display: Channel -> Frequency\n"
              "007  rx 446.0050 offset 00.0000 mode None tone None -> (empty)\n");
    const run_result changed_bytes = b.cli({"diff", plan, "radio", "--bytes"});
    // Finding the text at position 0 checks the beginning alone: the option's byte comes first,
    // then channel 000 with its mark. What follows, channel 7 included, is not compared.
    EXPECT_EQ(changed_bytes.out.rfind("LCD Display  byte 302: 96 -> 00\n000  ", 0), 0u)
        << changed_bytes.out;

    const std::string big = b.put(
        "big.txt", channel_file(true, true, {channel_row_text(40, "146.5200", " 00.0000", "None", "None ")}));
    // A plan that does not fit the radio is told apart from one that merely differs: status 6, not
    // 1.
    EXPECT_EQ(b.cli({"diff", big, "radio", "--bytes"}).status, 6) << "channel 40 beyond a 20-channel radio";
    // The setting stays on the bench, so any comparison that needs a working radio has to come
    // before this line.
    b.sim_options = "unplugged";
    const run_result no_radio = b.cli({"diff", plan, "radio"});
    EXPECT_EQ(no_radio.status, 4) << no_radio.err;
    // Status 4 and empty output keep a radio that does not answer from being taken for one without
    // differences.
    EXPECT_EQ(no_radio.out, "");
}

}  // namespace
