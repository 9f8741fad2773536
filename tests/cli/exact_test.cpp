// axt-cli holding a radio to the bytes a Write leaves, and refusing a table the radio cannot
// hold: the real binary against simulated radios, judged by the bytes of the radio's image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

std::string row(int n, const char* f, const char* o, const char* mode, const char* tone) {
    return channel_row_text(n, f, o, mode, tone);
}

// A channel of each kind of record: reference bits clear, the offset's reference bit set,
// no offset, both reference bits set.
std::string kinds_file() {
    return channel_file(true, false, {
        row(0, "146.5200", "+00.6000", "Tone", "100.0"),
        row(3, "145.6125", "-00.6000", "T/TSQ", " 88.5"),
        row(7, "446.0050", " 00.0000", "None", "None "),
        row(19, "147.0000", "+00.0125", "None", "None "),
    });
}

// Damage that a Read decodes to the same table: only the bytes show it, and a Write of the
// table mends it.
TEST(CliVerify, DamageTheDecoderCannotSeeIsNamedAndChangedOnlyMendsIt) {
    struct Case {
        const char* name;
        int address;  // of the damaged byte
        unsigned char flip;
        const char* listed;  // verify's output
    };
    const Case cases[] = {
        {"the frequency's 12.5 kHz reference bit", record_address(0), 0x40, "000\n"},
        {"the offset's 12.5 kHz reference bit", record_address(3) + 5, 0x80, "003\n"},
        {"byte 3, which no field uses", record_address(7) + 3, 0x5C, "007\n"},
        {"the high nibble of byte 6", record_address(19) + 6, 0xA0, "019\n"},
        {"bit 6 of byte 5, which no field uses", record_address(19) + 5, 0x40, "019\n"},
        {"a protect byte a Write never writes", 0x301, 0x01, "Protect\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024));
        const std::string file = b.put("t.txt", kinds_file());
        ASSERT_EQ(b.cli({"write", file, "--no-backup"}).status, 0);
        const std::string written = b.image();
        std::string damaged = written;
        damaged[static_cast<std::size_t>(c.address)] =
            static_cast<char>(damaged[static_cast<std::size_t>(c.address)] ^ c.flip);
        write_file(b.radio(), damaged);
        EXPECT_EQ(b.cli({"list", b.radio()}, false).out, b.cli({"list", file}, false).out)
            << "a Read sees the same table";
        // the records compared are those the backup read, or without one those read for it
        for (const std::vector<std::string>& form :
             {std::vector<std::string>{"--no-backup"}, std::vector<std::string>{}}) {
            SCOPED_TRACE(form.empty() ? "with a backup" : "--no-backup");
            write_file(b.radio(), damaged);
            const run_result v = b.cli({"verify", file});
            EXPECT_EQ(v.status, 1) << v.err;
            EXPECT_EQ(v.out, c.listed);
            EXPECT_TRUE(b.image() == damaged) << "verify never writes";

            std::vector<std::string> args = {"write", file, "--changed-only"};
            args.insert(args.end(), form.begin(), form.end());
            const run_result w = b.cli(args);
            ASSERT_EQ(w.status, 0) << w.err;
            EXPECT_TRUE(b.image() == written);
            const run_result again = b.cli({"verify", file});
            EXPECT_EQ(again.status, 0) << again.out << again.err;
        }
    }
}

// A factory-fresh radio's empty records hold FF after the used bit, a Write's hold 0: a
// record empty on both sides is the same whatever else it holds.
TEST(CliVerify, AFactoryFreshRadioReadBackVerifiesClean) {
    bench b(fresh_radio_image(1024));
    ASSERT_EQ(b.cli({"read", "-o", b.s.path("fresh.txt")}).status, 0);
    const run_result v = b.cli({"verify", b.s.path("fresh.txt")});
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out, "");
    EXPECT_TRUE(b.image() == fresh_radio_image(1024));
}

// The channel file may hold an offset of 16 MHz or more; the record keeps 0 to 15. Every
// command that would put the table into a radio or an image refuses it before the radio is
// touched, naming the first such channel.
TEST(CliRefused, ATableTheRadioCannotHoldLoadsButGoesIntoNoRadioOrImage) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    const std::string file = b.put("far.txt", channel_file(true, false, {
        row(5, "146.5200", "+00.6000", "Tone", "100.0"),
        row(12, "146.5200", "-16.0000", "None", "None "),
        row(15, "146.5200", "+20.0000", "Tone", "100.0"),
    }));
    const run_result l = b.cli({"list", file}, false);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.out.find("  012   │ 146.5200  │ -16.0000 │ None  │ None \n"), std::string::npos)
        << l.out;
    EXPECT_NE(l.out.find("  015   │ 146.5200  │ +20.0000 │ Tone  │ 100.0\n"), std::string::npos)
        << l.out;

    const std::string refused = "axt-cli: " + file + ": Offset Too Large For The Radio; Channel 12\n";
    const std::string out = b.s.path("far.bin");
    struct Case {
        std::vector<std::string> args;
        bool with_port;
    };
    const Case cases[] = {
        {{"write", file}, true},
        {{"write", file, "--no-backup"}, true},
        {{"write", file, "--changed-only"}, true},
        {{"verify", file}, true},
        {{"image", file, "-o", out}, false},
        {{"image", file, "-o", out, "--from", b.radio()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const run_result r = b.cli(c.args, c.with_port);
        EXPECT_EQ(r.status, 6);
        EXPECT_EQ(r.err, refused);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(b.image() == before);
        EXPECT_TRUE(b.backup_files().empty());
        EXPECT_FALSE(file_exists(out));
    }
}

// verify, like write, says that a table does not fit the radio rather than comparing it.
TEST(CliRefused, VerifyOfATableBeyondTheCapacityEndsAsWriteDoes) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("big.txt", channel_file(true, false, {
        row(0, "146.5200", "+00.6000", "Tone", "100.0"),
        row(25, "146.5200", "+00.6000", "Tone", "100.0"),
    }));
    const run_result write = b.cli({"write", file, "--no-backup"});
    const run_result verify = b.cli({"verify", file});
    EXPECT_EQ(write.status, 6);
    EXPECT_EQ(verify.status, 6);
    EXPECT_EQ(verify.err, write.err);
    EXPECT_NE(verify.err.find("This radio has 20 channels."), std::string::npos) << verify.err;
    EXPECT_EQ(verify.out, "");
}

}  // namespace
