// The allowed bands in axt-cli: write and restore refuse a table that transmits outside the
// bands file or --allow, touching nothing, unless --force; a bands file that cannot be read
// is said by its path and line. The real binary on simulated radios.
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

// Channel 2 transmits on 145.0250 (inside 144-148), channel 12 on 148.6000 (outside).
std::string plan_out_of_band() {
    // The transmit frequency is the frequency plus its signed offset, so channel 15 transmits on
    // 445.0000. Channel 12 receives on 148.0000, inside 144-148, so only a check of the transmit
    // side catches it.
    return channel_file(true, false,
                        {channel_row_text(2, "145.6250", "-00.6000", "Tone", " 88.5"),
                         channel_row_text(12, "148.0000", "+00.6000", "None", "None "),
                         channel_row_text(15, "440.0000", "+05.0000", "None", "None ")});
}

// Can be called again on the same bench: the folder may exist already, and the new text takes the
// place of the old.
void put_bands(const bench& b, const std::string& text) {
    fs::create_directories(b.s.path("config/axt"));
    write_file(b.s.path("config/axt/bands"), text);
}

const std::string refusal =
    "Channel 12 Transmits Outside The Allowed Bands; Radio Not Written";

// The refusal and what it leaves: the radio and the backup folder as they were.
void expect_refused(const bench& b, const run_result& r, const std::string& before,
                    const std::string& plan) {
    // Status 7 is the refusal over bands; a bands file that cannot be used gives 3 and a bad
    // --allow gives 2.
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_NE(r.err.find("axt-cli: " + plan + ": " + refusal + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("channel 12 transmits on 148.6000 MHz"), std::string::npos) << r.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary images.
    EXPECT_TRUE(b.image() == before) << "the radio is untouched";
    // The bands are checked before the backup is made, so a refused command leaves no backup file
    // either.
    EXPECT_TRUE(b.backup_files().empty()) << "nothing was even read for a backup";
}

TEST(CliBands, WriteIsRefusedByAllowAndByTheBandsFileAndGoesOnUnderForce) {
    // In the third row the file alone would let channel 12 through, so the refusal shows that
    // --allow replaces the file's bands and does not add to them. That row also covers the
    // --allow= form and a blank after the comma.
    struct refusal_case {
        const char* name;
        const char* bands_file;  // nullptr: none
        std::vector<std::string> extra;
    } const cases[] = {
        {"--allow", nullptr, {"--allow", "144-148,430-450"}},
        {"bands file", "# licence\n144-148\n430.000-450.000\n", {}},
        {"--allow stands in for an allowing file", "100-999\n", {"--allow=144-148, 430-450"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each row keeps one row's bands file from reaching the next and starts
        // the backup count at none.
        bench b(fresh_radio_image(1024));
        if (c.bands_file != nullptr) put_bands(b, c.bands_file);
        const std::string plan = b.put("plan.txt", plan_out_of_band());
        const std::string before = b.image();
        std::vector<std::string> args = {"write", plan};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        expect_refused(b, b.cli(args), before, plan);

        // The same command on the same radio, with only --force added, so nothing else can account
        // for the different outcome.
        args.push_back("--force");
        const run_result forced = b.cli(args);
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(forced.err.find(plan + ": channel 12 transmits on 148.6000 MHz, outside the "
                                          "bands of "),
                  std::string::npos)
            << forced.err;
        EXPECT_NE(forced.err.find("; written anyway (--force)\n"), std::string::npos) << forced.err;
        EXPECT_NE(b.image(), before) << "--force wrote the radio";
        // The refused run made no backup, so this one is from the forced write: --force passes
        // over the bands but not the backup.
        EXPECT_EQ(b.backup_files().size(), 1u);
        EXPECT_EQ(b.cli({"verify", plan}).status, 0);
    }
}

TEST(CliBands, ATableInsideOrNoBandsAtAllIsWrittenAsBefore) {
    // Both upper ends are part of their band: channel 12 transmits on exactly 148.6000 and channel
    // 15 on exactly 445.0000.
    for (const char* bands : {"", "144-148.6\n440-445\n"}) {
        SCOPED_TRACE(bands);
        bench b(fresh_radio_image(1024));
        // The empty string stands for no bands file at all; a file that lists no band is an error,
        // as a later test shows.
        if (*bands != '\0') put_bands(b, bands);
        const std::string plan = b.put("plan.txt", plan_out_of_band());
        const run_result w = b.cli({"write", plan});
        EXPECT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(w.err, "");
        EXPECT_EQ(b.cli({"verify", plan}).status, 0);
    }
}

TEST(CliBands, RestoreChecksTheImagesChannels) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_out_of_band());
    const std::string image = b.s.path("plan.bin");
    // The image is made from the table without the radio's port, so the radio still holds its
    // fresh contents when the restores begin.
    ASSERT_EQ(b.cli({"image", plan, "-o", image, "--size", "1024"}, false).status, 0);
    const std::string before = b.image();
    // The first refusal comes from --allow with no bands file present, the second from the file
    // alone; both name the image where a write names the table.
    expect_refused(b, b.cli({"restore", image, "--allow", "144-148,430-450"}), before, image);

    put_bands(b, "144-148\n430-450\n");
    expect_refused(b, b.cli({"restore", image}), before, image);
    // The check byte gone: a Read would refuse it, so its channels cannot be shown inside.
    std::string unchecked = read_file(image);
    // 0x300 holds the check byte, A5 in a radio that has been set up. The altered copy goes into a
    // file of its own, so the good image is still there for the forced restore below.
    unchecked[0x300] = '\x00';
    const std::string bad = b.put("unchecked.bin", unchecked);
    const run_result r = b.cli({"restore", bad});
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_NE(r.err.find("its channels cannot be held to the allowed bands; radio not written"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(b.image() == before);

    const run_result forced = b.cli({"restore", image, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(b.image() == read_file(image)) << "--force restored the image";
}

TEST(CliBands, AMalformedBandsFileOrAllowIsSaidWithItsLine) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_out_of_band());
    const std::string image = b.s.path("plan.bin");
    ASSERT_EQ(b.cli({"image", plan, "-o", image, "--size", "1024"}, false).status, 0);
    const std::string before = b.image();
    const std::string file = b.s.path("config/axt/bands");
    struct malformed_case {
        const char* text;
        std::string message;
    } const cases[] = {
        {"144-148\n\n430-44O\n", file + ", line 3: \"430-44O\": expecting MHz-MHz, such as "
                                        "144-148 or 430.000-440.000"},
        {"148-144\n", file + ", line 1: \"148-144\": the low end above the high end"},
        {"# nothing yet\n", file + ", no band listed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put_bands(b, c.text);
        // --force passes over a band that does not fit, not over bands that cannot be read, and
        // check needs the file as well although it writes nothing.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"write", plan, "--force"},
              std::vector<std::string>{"restore", image}, std::vector<std::string>{"check", plan}}) {
            const run_result r = b.cli(args);
            EXPECT_EQ(r.status, 3) << args[0] << ": " << r.err;
            // Only the beginning is compared, so more text may follow the message.
            EXPECT_EQ(r.err.rfind("axt-cli: " + c.message, 0), 0u) << args[0] << ": " << r.err;
        }
    }
    fs::remove(file);
    // A folder under the file's name exists but cannot be read as a file; the reason in brackets
    // is left open here.
    fs::create_directory(file);
    const run_result folder = b.cli({"write", plan});
    EXPECT_EQ(folder.status, 3) << folder.err;
    EXPECT_NE(folder.err.find(file + ": cannot read the bands file ("), std::string::npos)
        << folder.err;
    // A link to a bands file that is not there is a file that cannot be read, not "no bands".
    fs::remove(file);
    // The target is never made, so the link itself exists while opening it fails.
    fs::create_symlink(b.s.path("gone"), file);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", plan}, std::vector<std::string>{"check", plan},
          std::vector<std::string>{"program", plan, "--port", b.port()}}) {
        // Only write is given the bench's port here: program names it among its own arguments, and
        // check runs without one.
        const run_result dangling = b.cli(args, args[0] == "write");
        EXPECT_EQ(dangling.status, 3) << args[0] << ": " << dangling.err;
        EXPECT_EQ(dangling.err, "axt-cli: " + file +
                                    ": cannot read the bands file (No such file or directory)\n")
            << args[0];
    }
    // With the link gone, the only fault left for the next command is in --allow.
    fs::remove(file);

    // The two commas enclose an empty second range, which is counted and reported as range 2, not
    // skipped. The fault is in the command line, hence status 2 and not 3.
    const run_result allow = b.cli({"write", plan, "--allow", "144-148,,430-440"});
    EXPECT_EQ(allow.status, 2) << allow.err;
    EXPECT_EQ(allow.err.rfind("axt-cli: --allow, range 2: \"\": expecting MHz-MHz", 0), 0u)
        << allow.err;
    // One comparison covers every run above, since none of them may have written the radio.
    EXPECT_TRUE(b.image() == before);
}

}  // namespace
