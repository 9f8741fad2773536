// The workshop's records through the real axt-cli on simulated radios: plans' fingerprints,
// the programming log and the backups kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A table that fits a 20-channel radio.
std::vector<std::string> twenty_channel_rows() {
    return {
        channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"),
        channel_row_text(3, "145.6125", "-00.6000", "T/TSQ", " 88.5"),
        channel_row_text(19, "147.0000", "+00.0125", "None", "None "),
    };
}

// The first 16 hex digits of the file's SHA-256, as sha256sum(1) computes it.
std::string sha256sum_of(const bench& b, const std::string& path) {
    run_options o;
    o.program = "/usr/bin/sha256sum";
    o.args = {path};
    o.cwd = b.s.path("work");
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, 16);
}

std::string fingerprint(const bench& b, const std::string& plan) {
    const run_result r = b.cli({"fingerprint", plan}, plan == "radio");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 17u) << r.out;
    return r.out.substr(0, 16);
}

// ---- fingerprint ------------------------------------------------------------------------------

// The fingerprint is the saved channel file's SHA-256, whatever form the plan comes in: a CSV
// file with a new table's options, an image and the radio with their own.
TEST(CliFingerprint, IsTheSavedChannelFilesSha256InEveryForm) {
    for (const bool default_options : {true, false}) {
        SCOPED_TRACE(default_options ? "default options" : "frequency display, no protection");
        bench b(fresh_radio_image(1024));
        const std::string plan =
            b.put("plan.txt", channel_file(default_options, default_options, twenty_channel_rows()));
        ASSERT_EQ(b.cli({"write", plan, "--no-backup"}).status, 0);
        // The channel file as Save writes it, read back from the radio.
        ASSERT_EQ(b.cli({"read", "-o", b.s.path("saved.txt")}).status, 0);
        ASSERT_EQ(read_file(b.s.path("saved.txt")), read_file(plan));
        const std::string sum = sha256sum_of(b, b.s.path("saved.txt"));
        EXPECT_EQ(fingerprint(b, b.s.path("saved.txt")), sum);
        EXPECT_EQ(fingerprint(b, "radio"), sum);

        ASSERT_EQ(b.cli({"image", plan, "-o", b.s.path("plan.hex"), "--size", "1024"}).status, 0);
        EXPECT_EQ(fingerprint(b, b.s.path("plan.hex")), sum);

        // A CSV file carries no options: it is the plan with a new table's.
        ASSERT_EQ(b.cli({"export", plan, "-o", b.s.path("plan.csv")}).status, 0);
        const std::string of_csv = fingerprint(b, b.s.path("plan.csv"));
        ASSERT_EQ(b.cli({"import", b.s.path("plan.csv"), "-o", b.s.path("from_csv.txt")}).status, 0);
        EXPECT_EQ(of_csv, sha256sum_of(b, b.s.path("from_csv.txt")));
        if (default_options)
            EXPECT_EQ(of_csv, sum);
        else
            EXPECT_NE(of_csv, sum);
    }
}

TEST(CliFingerprint, RefusesAnUnreadableFileAPortWithAFileAndNoRadio) {
    bench b(fresh_radio_image(1024));
    const run_result missing = b.cli({"fingerprint", b.s.path("none.txt")}, false);
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    EXPECT_EQ(b.cli({"fingerprint", plan}).status, 2);
    const bench unplugged(fresh_radio_image(1024), "unplugged");
    const run_result gone = unplugged.cli({"fingerprint", "radio"});
    EXPECT_EQ(gone.status, 4) << gone.err;
    EXPECT_EQ(gone.out, "");
}

}  // namespace
