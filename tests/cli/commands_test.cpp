// axt-cli as a script runs it: the real binary against simulated radios, judged by the
// bytes of the radio's image, its standard output, standard error and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const record_bytes record_146_52 = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
const record_bytes record_145_6125 = {0xD1, 0x45, 0x61, 0x00, 0x60, 0x80, 0x0D, 0x08};
const record_bytes empty_record = {0x00, 0, 0, 0, 0, 0, 0, 0};

std::string row(int n, const char* f, const char* o, const char* mode, const char* tone) {
    return channel_row_text(n, f, o, mode, tone);
}

// A table that fits a 20-channel radio, with a channel of each kind.
std::vector<std::string> twenty_channel_rows() {
    return {
        row(0, "146.5200", "+00.6000", "Tone", "100.0"),
        row(3, "145.6125", "-00.6000", "T/TSQ", " 88.5"),
        row(7, "446.0050", " 00.0000", "None", "None "),
        row(19, "147.0000", "+00.0125", "None", "None "),
    };
}

std::string twenty_channel_file() { return channel_file(true, false, twenty_channel_rows()); }


// ---- write and read ---------------------------------------------------------------------------

TEST(CliWriteRead, PlainAndFastFormsWriteTheSameBytesAndReadThemBack) {
    std::string written_by_plain;
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "--fast" : "plain");
        bench b(fresh_radio_image(1024));
        const std::string file = b.put("t.txt", twenty_channel_file());
        std::vector<std::string> write = {"write", file};
        if (fast) write.push_back("--fast");
        const run_result w = b.cli(write);
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(w.out, "");
        EXPECT_EQ(w.err, "");  // no progress when standard error is no terminal

        const std::string image = b.image();
        EXPECT_EQ(get_record(image, 0), record_146_52);
        EXPECT_EQ(get_record(image, 3), record_145_6125);
        EXPECT_EQ(get_record(image, 1), empty_record);
        EXPECT_EQ(static_cast<unsigned char>(image[0x301]), 0x00);  // protection off
        EXPECT_EQ(static_cast<unsigned char>(image[0x302]), 0x96);  // channel display
        if (fast) EXPECT_TRUE(image == written_by_plain);
        else written_by_plain = image;

        std::vector<std::string> read = {"read", "-o", b.s.path("back.txt")};
        if (fast) read.push_back("--fast");
        const run_result r = b.cli(read);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(b.s.path("back.txt")), twenty_channel_file());
        // calibra's report was made and removed in a private folder
        EXPECT_FALSE(file_exists(b.s.path("work/clock.dat")));
        EXPECT_TRUE(fs::is_empty(b.s.path("tmp")));
    }
}

TEST(CliWriteRead, AFullRadioRoundTripsTheSampleTable) {
    bench b(fresh_radio_image(2048));
    const std::string sample = src_dir() + "/samples/club.txt";
    ASSERT_EQ(b.cli({"write", sample, "--fast"}).status, 0);
    const run_result r = b.cli({"read", "-o", b.s.path("club.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(b.s.path("club.txt")), read_file(sample));
}

// ---- fast writes in whole pages ---------------------------------------------------------------

// The bytes a Write of the table leaves on a radio that held `before`, as the image command
// makes them.
std::string written_over(const bench& b, const std::string& table, const std::string& before) {
    const std::string out = b.s.path("expected.bin");
    const run_result r = b.cli({"image", table, "-o", out, "--from", b.put("before.bin", before)}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_file(out);
}

// A --fast write in 16-byte pages leaves every byte a Write leaves: 100 channels on a part with
// 16-byte pages and on one with 8-byte pages (found on the first page, said once); 20 where
// transactions are ignored, whose pages are repaired without being taken for 8-byte pages.
TEST(CliWriteFast, WholePagesLeaveWhatAWriteLeavesOnEitherPage) {
    struct Case {
        const char* options;
        int size;
        std::vector<std::string> form;
        std::string err;
    };
    // Said of the radio, on its port.
    const std::string eight = "8-byte pages\n";
    const Case cases[] = {
        {"page=16", 2048, {"--no-backup"}, ""},
        {"page=8", 2048, {}, eight},
        {"page=16,flaky=7", 1024, {"--no-backup"}, ""},
        {"page=8,flaky=7", 1024, {"--no-backup"}, eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options + ::testing::PrintToString(c.form));
        std::string before = fresh_radio_image(c.size);
        for (std::size_t i = 0x303; i < before.size(); i += 5) before[i] = static_cast<char>(i * 3);
        bench b(before, c.options);
        const std::string table =
            b.put("t.txt", c.size == 2048 ? channel_file(true, true, hundred_rows()) : twenty_channel_file());
        std::vector<std::string> args = {"write", table, "--fast"};
        args.insert(args.end(), c.form.begin(), c.form.end());
        const run_result r = b.cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err.empty() ? "" : b.on_radio(c.err));
        EXPECT_TRUE(b.image() == written_over(b, table, before));
    }
}

// --changed-only --fast writes the pages that hold a changed byte and no others; a page's other
// record goes in as a Write leaves it. A mark in every empty record shows which pages went in.
TEST(CliWriteFast, ChangedOnlyWritesThePagesThatHoldAChange) {
    for (const char* page : {"page=16", "page=8"}) {
        SCOPED_TRACE(page);
        bench b(fresh_radio_image(1024), page);
        ASSERT_EQ(b.cli({"write", b.put("t.txt", twenty_channel_file()), "--no-backup", "--fast"}).status, 0);
        std::string before = b.image();
        for (int n = 0; n < 20; ++n)
            if ((before[static_cast<std::size_t>(record_address(n))] & 0x80) == 0)
                before[static_cast<std::size_t>(record_address(n) + 3)] = '\x5C';
        before[0x30F] = '\x33';
        write_file(b.radio(), before);

        std::vector<std::string> rows = twenty_channel_rows();
        rows[1] = row(3, "145.5000", " 00.0000", "None", "None ");  // changed: the page of 2 and 3
        rows.insert(rows.begin() + 3, row(8, "433.0000", " 00.0000", "None", "None "));  // 8 and 9
        const std::string changed = b.put("changed.txt", channel_file(true, false, rows));
        const run_result r = b.cli({"write", changed, "--changed-only", "--fast", "--no-backup"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, std::string(page) == "page=8" ? b.on_radio("8-byte pages\n") : "");

        std::string expected = before;
        const std::string whole = written_over(b, changed, before);
        for (const int first : {2, 8}) {
            const auto at = static_cast<std::size_t>(record_address(first));
            expected.replace(at, 16, whole.substr(at, 16));
        }
        EXPECT_TRUE(b.image() == expected);
        EXPECT_EQ(b.image()[static_cast<std::size_t>(record_address(2) + 3)], '\0') << "channel 2 as a Write leaves it";
        EXPECT_EQ(b.cli({"verify", changed}).status, 0);
    }
}

// ---- verify -----------------------------------------------------------------------------------

TEST(CliVerify, ExitsZeroWhenEqualAndListsWhatDiffers) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("t.txt", twenty_channel_file());
    ASSERT_EQ(b.cli({"write", file, "--no-backup"}).status, 0);

    const run_result same = b.cli({"verify", file});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");

    // The radio's channel 3 becomes another, channel 5 gains one, channel 7's record becomes
    // invalid, channel 0 gains a mark in the byte a Write leaves 0, and the display option
    // flips.
    std::string image = b.image();
    put_record(image, 3, record_146_52);
    put_record(image, 5, record_145_6125);
    image[static_cast<std::size_t>(record_address(7))] = '\xFF';
    image[static_cast<std::size_t>(record_address(0) + 3)] = '\x5C';
    image[0x302] = 0x00;
    write_file(b.radio(), image);
    for (const bool fast : {false, true}) {
        std::vector<std::string> args = {"verify", file};
        if (fast) args.push_back("--fast");
        const run_result differs = b.cli(args);
        EXPECT_EQ(differs.status, 1) << differs.err;
        EXPECT_EQ(differs.out, "LCD Display\n000\n003\n005\n007\n");
    }
    EXPECT_TRUE(b.image() == image);  // verify never writes
}

// ---- changed-only -----------------------------------------------------------------------------

TEST(CliChangedOnly, WritesOnlyTheRecordsWhoseBytesDiffer) {
    bench b(fresh_radio_image(1024));
    ASSERT_EQ(b.cli({"write", b.put("t.txt", twenty_channel_file()), "--no-backup"}).status, 0);
    // A mark in the byte a Write leaves 0, in a channel the table keeps; marks no Write
    // touches, in an empty record and in the information block.
    std::string image = b.image();
    const auto mark_at = [](int channel) { return static_cast<std::size_t>(record_address(channel) + 3); };
    image[mark_at(0)] = '\x5C';
    image[mark_at(2)] = '\x5C';  // an empty record
    image[0x30F] = '\x33';      // a byte of the information block no option uses
    write_file(b.radio(), image);

    std::vector<std::string> rows = twenty_channel_rows();
    rows[1] = row(3, "145.5000", " 00.0000", "None", "None ");  // changed
    rows.insert(rows.begin() + 2, row(4, "433.0000", " 00.0000", "None", "None "));  // added
    rows.pop_back();                                               // 19 removed
    // The records compared are those the backup read, or without one those read for it.
    const std::vector<std::vector<std::string>> forms = {
        {"--no-backup"}, {"--no-backup", "--fast"}, {}, {"--fast"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(::testing::PrintToString(form));
        write_file(b.radio(), image);
        const std::string changed = b.put("changed.txt", channel_file(true, false, rows));
        std::vector<std::string> args = {"write", changed, "--changed-only"};
        args.insert(args.end(), form.begin(), form.end());
        const run_result r = b.cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string after = b.image();
        EXPECT_EQ(get_record(after, 0), record_146_52);
        // The fast form writes whole pages: channel 2 shares its page with channel 3 and goes
        // in as a Write leaves it.
        const bool pages = std::find(form.begin(), form.end(), "--fast") != form.end();
        EXPECT_EQ(after[mark_at(2)], pages ? '\0' : '\x5C');
        EXPECT_EQ(after[0x30F], '\x33');
        EXPECT_EQ(get_record(after, 19), empty_record);
        EXPECT_EQ(b.cli({"verify", changed}).status, 0);
        // Nothing else moved: the image differs only in the four records.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != image[i];
        EXPECT_LE(differing, 4u * 8u);
        EXPECT_GE(differing, 4u);
    }
}

// ---- backup and restore -----------------------------------------------------------------------

TEST(CliBackup, SavesEveryAnsweringBlockAndRestoreBringsAnImageBack) {
    struct radio_case {
        const char* name;
        int size;
        std::string options;
        int expected_size;
    };
    // Blocks that do not answer above the last that does are no part of the radio.
    for (const radio_case& c : {radio_case{"20 channels", 1024, "", 1024},
                                radio_case{"100 channels", 2048, "", 2048},
                                radio_case{"blocks 6 and 7 silent", 2048, "blocks=012345", 1536}}) {
        SCOPED_TRACE(c.name);
        std::string image = fresh_radio_image(c.size);
        for (std::size_t i = 0; i < image.size(); ++i)
            if (i < 0x300 || i >= 0x310) image[i] = static_cast<char>(i * 7 + 1);
        bench b(image, c.options);
        for (const bool fast : {false, true}) {
            std::vector<std::string> args = {"backup", "-o", b.s.path("copy.bin")};
            if (fast) args.push_back("--fast");
            const run_result r = b.cli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(b.s.path("copy.bin")),
                      image.substr(0, static_cast<std::size_t>(c.expected_size)));
        }
    }
}

TEST(CliRestore, WritesBackTheDifferingBytesAfterABackup) {
    std::string original = fresh_radio_image(1024);
    for (std::size_t i = 0; i < 0x300; ++i) original[i] = static_cast<char>(i);
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "--fast" : "plain");
        bench b(original);
        const std::string saved = b.put("saved.bin", original);
        ASSERT_EQ(b.cli({"write", b.put("t.txt", twenty_channel_file()), "--no-backup"}).status, 0);
        const std::string overwritten = b.image();
        std::vector<std::string> args = {"restore", saved};
        if (fast) args.push_back("--fast");
        const run_result r = b.cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(b.image() == original);
        const auto files = b.backup_files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(read_file(files[0]), overwritten);
    }
}

TEST(CliRestore, RefusesAnImageOfAWrongSize) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    const std::string image = b.put("short.bin", std::string(1000, '\xFF'));
    const run_result r = b.cli({"restore", image});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "axt-cli: " + image + ": 1000 Bytes, Not 1024..2048 In Steps Of 256\n");
    EXPECT_TRUE(b.image() == before);
}

// An image for another size of radio would put its records where this radio keeps others.
TEST(CliRestore, AnImageOfAnotherRadioSizeIsRefusedAndTheRadioKept) {
    for (const auto& [image_size, radio_size] : {std::pair{2048, 1024}, std::pair{1024, 2048}}) {
        SCOPED_TRACE(std::to_string(image_size) + " bytes onto " + std::to_string(radio_size));
        bench b(fresh_radio_image(radio_size));
        const std::string before = b.image();
        std::string image = fresh_radio_image(image_size);
        for (int n = 0; n < 20; ++n) put_record(image, n, record_146_52);
        const std::string path = b.put("other.bin", image);
        const run_result r = b.cli({"restore", path});
        EXPECT_EQ(r.status, 6);
        EXPECT_EQ(r.err, "axt-cli: " + path + ": an image of " + std::to_string(image_size) +
                             " bytes, the radio holds " + std::to_string(radio_size) +
                             "; radio not written\n");
        EXPECT_TRUE(b.image() == before);
        EXPECT_TRUE(b.backup_files().empty());
    }
}

TEST(CliRestore, AByteThatWillNotGoInNamesItsChannelOrAddress) {
    std::string image = fresh_radio_image(1024);
    struct Case {
        const char* name;
        std::size_t address;  // the first byte the image changes
        const char* message;
    };
    const Case cases[] = {
        {"a channel's record", 0x330 + 8 * 5 + 2, "Write Operation Failed; Channel 5\n"},
        {"the information block", 0x301, "Information Block Write Failed\n"},
        {"outside both", 0x123, "Write Operation Failed; Address 123\n"},
    };
    for (const Case& c : cases) {
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fast ? " --fast" : ""));
            bench b(image, "readonly");
            std::string wanted = image;
            wanted[c.address] = '\x5A';
            std::vector<std::string> args = {"restore", b.put("wanted.bin", wanted), "--no-backup"};
            if (fast) args.push_back("--fast");
            const run_result r = b.cli(args);
            EXPECT_EQ(r.status, 5);
            // Writing had begun: how to undo it is said, here that it cannot be.
            EXPECT_EQ(r.err, b.on_radio(c.message) + "axt-cli: no backup was taken (--no-backup)\n");
            EXPECT_TRUE(b.image() == image);
        }
    }
}

// Block 4 is silent below blocks that answer: what a backup would hold there the radio never
// held, so no backup is made, and no Write or restore starts without one.
TEST(CliMissingBlock, BackupWriteAndRestoreAreRefusedWritingNothing) {
    std::string radio = fresh_radio_image(2048);
    radio[0x100] = '\x42';
    std::string image = radio;
    for (int n = 0; n < 20; ++n) put_record(image, n, record_146_52);
    const std::string unread = "Read Operation Failed; Address 400\n";  // after the port
    const std::string not_written = "axt-cli: Cannot Save Radio Backup; Radio Not Written\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "TABLE" a channel file, "IMAGE" an image, "OUT" a new file
        std::string err;
    };
    const Case cases[] = {
        {"backup", {"backup", "-o", "OUT"}, unread},
        {"backup --fast", {"backup", "-o", "OUT", "--fast"}, unread},
        {"write", {"write", "TABLE"}, unread + not_written},
        {"write --changed-only", {"write", "TABLE", "--changed-only"}, unread + not_written},
        {"restore", {"restore", "IMAGE"}, unread},
        {"restore --no-backup", {"restore", "IMAGE", "--no-backup"}, unread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(radio, "blocks=0123567");
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "TABLE") a = b.put("t.txt", twenty_channel_file());
            if (a == "IMAGE") a = b.put("image.bin", image);
            if (a == "OUT") a = b.s.path("out.bin");
        }
        const run_result r = b.cli(args);
        EXPECT_EQ(r.status, 5);
        EXPECT_EQ(r.err, b.on_radio(c.err));
        EXPECT_TRUE(b.image() == radio) << "the radio was written";
        EXPECT_TRUE(b.backup_files().empty());
        EXPECT_FALSE(file_exists(b.s.path("out.bin")));
    }
}

// A writer killed before its file took its name leaves a temporary file named after its
// process; the next file made in that folder removes it once that process is gone, and keeps
// one whose writer still runs.
TEST(CliBackup, TheNextFileMadeRemovesTemporaryFilesOfKilledWriters) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "TABLE" the channel file, "FOLDER" the folder
        const char* folder;
        bool with_port;
        std::size_t size;  // of the file made: the radio's image, or a new radio's
    };
    const Case cases[] = {
        {"the backup before a write", {"write", "TABLE"}, "data/axt/backups", true, 1024},
        {"the backup command's image", {"backup", "-o", "FOLDER/copy.bin"}, "images", true, 1024},
        {"a new simulated radio", {"--port", "sim:FOLDER/new.bin", "info"}, "radios", false, 2048},
    };
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".axt-save-" + std::to_string(gone) + "-Ab12Cd";
    const std::string live = ".axt-save-" + std::to_string(::getpid()) + "-Ef34Gh";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024));
        const std::string folder = b.s.path(c.folder);
        fs::create_directories(folder);
        for (const auto& name : {dead, live}) write_file(folder + "/" + name, "half an image");
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "TABLE") a = b.put("t.txt", twenty_channel_file());
            if (const auto at = a.find("FOLDER"); at != std::string::npos) a.replace(at, 6, folder);
        }
        const run_result r = b.cli(args, c.with_port);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
        if (left.size() != 2) continue;
        EXPECT_EQ(left[0], live);
        EXPECT_EQ(read_file(folder + "/" + left[1]).size(), c.size) << left[1];
    }
}

// ---- backups before a Write -------------------------------------------------------------------

std::string stamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

TEST(CliBackupBeforeWrite, KeepsThePriorImageInAPrivateFolder) {
    std::string image = fresh_radio_image(1024);
    image[0x100] = '\x42';
    bench b(image);
    const std::string file = b.put("t.txt", twenty_channel_file());
    const run_result first = b.cli({"write", file});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto files = b.backup_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(read_file(files[0]), image);
    for (const char* folder : {"data/axt", "data/axt/backups"}) {
        struct stat st {};
        ASSERT_EQ(::stat(b.s.path(folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }

    // Names for this second and the next two minutes are taken already, so the new one gets
    // a number however long a loaded machine takes to reach the backup.
    const std::string written = b.image();
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < 120; ++i) write_file(b.backups() + "/" + stamp(now + i) + ".bin", "taken");
    const run_result second = b.cli({"write", file});
    ASSERT_EQ(second.status, 0) << second.err;
    std::vector<std::string> made;
    for (const auto& f : b.backup_files())
        if (f != files[0] && read_file(f) != "taken") made.push_back(f);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(read_file(made[0]), written);
    EXPECT_NE(made[0].find("-2.bin"), std::string::npos) << made[0];
}

TEST(CliBackupBeforeWrite, AnUnwritableFolderStopsItBeforeAnyByte) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    write_file(b.s.path("data"), "a file where the folder would go");
    const run_result r = b.cli({"write", b.put("t.txt", twenty_channel_file())});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "axt-cli: " + b.s.path("data") +
                         ": not a folder\naxt-cli: Cannot Save Radio Backup; Radio Not Written\n");
    EXPECT_TRUE(b.image() == before);
    // --no-backup is the way past it
    EXPECT_EQ(b.cli({"write", b.s.path("t.txt"), "--no-backup"}).status, 0);
    EXPECT_TRUE(b.image() != before);
}

// The backups folder and axt/ above it are the user's own: neither may belong to anyone
// else, and one the user left open to others is closed before a backup goes in.
TEST(CliBackupFolder, AnotherUsersStopsAWriteOrRestoreBeforeAnyByte) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plain user cannot make a folder that another user owns; run as root";
    constexpr uid_t other = 65534;
    std::string image = fresh_radio_image(1024);
    put_record(image, 0, record_146_52);
    for (const char* owned : {"data/axt", "data/axt/backups"}) {
        for (const std::string command : {"write", "restore"}) {
            SCOPED_TRACE(std::string(owned) + ", " + command);
            bench b(fresh_radio_image(1024));
            const std::string before = b.image();
            fs::create_directories(b.backups());
            const std::string folder = b.s.path(owned);
            ASSERT_EQ(::chown(folder.c_str(), other, other), 0);
            const std::string file = command == "write" ? b.put("t.txt", twenty_channel_file())
                                                        : b.put("image.bin", image);
            const run_result r = b.cli({command, file});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "axt-cli: " + folder + ": owned by another user (uid 65534)\n"
                             "axt-cli: Cannot Save Radio Backup; Radio Not Written\n");
            EXPECT_TRUE(b.image() == before) << "the radio was written";
            EXPECT_TRUE(b.backup_files().empty());
        }
    }
}

TEST(CliBackupFolder, TheUsersOwnOpenToOthersIsClosedAndUsed) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    fs::create_directories(b.backups());
    // The base folder is the user's to open as they like; the program's own below it are not.
    for (const char* folder : {"data", "data/axt", "data/axt/backups"})
        ASSERT_EQ(::chmod(b.s.path(folder).c_str(), 0777), 0);
    const run_result r = b.cli({"write", b.put("t.txt", twenty_channel_file())});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto mode = [&b](const char* folder) {
        struct stat st {};
        EXPECT_EQ(::stat(b.s.path(folder).c_str(), &st), 0) << folder;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode("data"), 0777u);
    EXPECT_EQ(mode("data/axt"), 0700u);
    EXPECT_EQ(mode("data/axt/backups"), 0700u);
    const auto files = b.backup_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(read_file(files[0]), before);
}

// A cable pulled while the memory is read: a block that answered and then stopped is no
// missing block, so neither a backup file nor a Write comes of it.
TEST(CliBackupBeforeWrite, ACablePulledInBackupSavesAndWritesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the radio's port; "OUT" is the image wanted
        int starts;                     // before the cable comes off
        int status;
        std::string message;
    };
    // The write opens the radio in 42 starts; each sequential read of 16 bytes takes two.
    const Case cases[] = {
        {"the backup of a write", {"write", "TABLE"}, 42 + 40, 5,
         "Read Operation Failed; Address 140\n"
         "axt-cli: Cannot Save Radio Backup; Radio Not Written\n"},
        {"the backup command", {"backup", "-o", "OUT"}, 40, 5,
         "Read Operation Failed; Address 140\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024), "unplug_after=" + std::to_string(c.starts));
        const std::string before = b.image();
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "TABLE") a = b.put("t.txt", twenty_channel_file());
            if (a == "OUT") a = b.s.path("out.bin");
        }
        const run_result r = b.cli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, b.on_radio(c.message));
        EXPECT_TRUE(b.image() == before);
        EXPECT_TRUE(b.backup_files().empty());
        EXPECT_FALSE(file_exists(b.s.path("out.bin")));
    }
}

// ---- failures and exit statuses ---------------------------------------------------------------

TEST(CliFailures, EachEndsWithItsStatusAndTheProgramsOwnMessage) {
    struct failure_case {
        const char* name;
        int size;
        std::string options;
        std::vector<std::string> rows;  // the table written
        int status;
        std::string message;            // the first line on standard error
        bool radio_unchanged;
    };
    std::vector<std::string> beyond = twenty_channel_rows();
    beyond.push_back(row(25, "146.5200", "+00.6000", "Tone", "100.0"));
    const std::vector<failure_case> cases = {
        // About the radio, after its port; about the plan, after its path (PLAN).
        {"unplugged", 1024, "unplugged", twenty_channel_rows(), 4,
         "The Unit is Not Responding", true},
        {"readonly", 1024, "readonly", twenty_channel_rows(), 5,
         "Write Operation Failed; Channel 0\n", true},
        {"cable pulled while writing", 1024, "unplug_after=300", twenty_channel_rows(), 5,
         "Write Operation Failed; Channel ", false},
        {"every second transaction lost", 1024, "flaky=2", twenty_channel_rows(), 4,
         "The Unit is Not Responding", true},
        {"beyond the capacity", 1024, "", beyond, 6,
         "PLAN: You are attempting to program a channel that exceeds the maximum channel "
         "capacity of your radio.",
         true},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(c.size), c.options);
        const std::string before = b.image();
        const std::string plan = b.put("t.txt", channel_file(true, false, c.rows));
        const run_result r = b.cli({"write", plan, "--no-backup"});
        const std::string said = c.message.starts_with("PLAN: ")
                                     ? "axt-cli: " + plan + c.message.substr(4)
                                     : b.on_radio(c.message);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, said.size()), said) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(b.image() == before, c.radio_unchanged);
    }
}

TEST(CliFailures, AFlakyRadioIsStillWrittenThroughTheRetries) {
    bench b(fresh_radio_image(1024), "flaky=97");
    const std::string file = b.put("t.txt", twenty_channel_file());
    for (const char* fast : {"", "--fast"}) {
        std::vector<std::string> args = {"write", file, "--no-backup"};
        if (*fast) args.push_back(fast);
        const run_result r = b.cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(get_record(b.image(), 3), record_145_6125);
    }
}

TEST(CliFailures, FilesAndPortsTheCommandCannotUse) {
    bench b(fresh_radio_image(1024));
    std::vector<std::string> bad_frequency = {row(0, "146.5200", "+00.6000", "Tone", "100.0")};
    std::string bad = channel_file(true, false, bad_frequency);
    bad.replace(bad.find("146.5200"), 8, "005.0000");
    const std::string fifo = b.s.path("fifo.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct case_t {
        const char* name;
        std::vector<std::string> args;
        bool with_port;
        int status;
        std::string err;
    };
    const std::vector<case_t> cases = {
        {"missing file", {"write", b.s.path("none.txt")}, true, 3,
         "axt-cli: " + b.s.path("none.txt") +
             ": File Not Found or Cannot Open File (No such file or directory)\n"},
        {"illegal frequency", {"write", b.put("bad.txt", bad)}, true, 3,
         "axt-cli: " + b.s.path("bad.txt") + ": Illegal Frequency; Line 5\n"},
        {"not a channel file", {"list", b.put("junk.txt", "hello\r\n")}, true, 3,
         "axt-cli: " + b.s.path("junk.txt") + ": File Is Not An AXT Type File\n"},
        {"output cannot be written", {"read", "-o", b.s.path("no/such/folder/x.txt")}, true, 3,
         "axt-cli: " + b.s.path("no/such/folder/x.txt") +
             ": Cannot Open File For Output (No such file or directory)\n"},
        {"missing image", {"restore", b.s.path("none.bin")}, true, 3,
         "axt-cli: " + b.s.path("none.bin") +
             ": File Not Found or Cannot Open File (No such file or directory)\n"},
        // never waited on for a writer that may not come
        {"image that is a FIFO", {"restore", fifo}, true, 3,
         "axt-cli: " + fifo + ": File Not Found or Cannot Open File (not a regular file)\n"},
        {"no port", {"info"}, false, 4,
         "axt-cli: Printer Port LPT1 Is Not Available\naxt-cli: AXT_LPT1 is none: no such port\n"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = b.cli(c.args, c.with_port);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Without --port the command takes the port chosen in axt, from the user's AXT.CFG.
TEST(CliPort, NamedOrAsAxtChoseIt) {
    bench b(fresh_radio_image(1024));
    fs::create_directories(b.s.path("config/axt"));
    struct Case {
        const char* name;
        std::string config;              // the user's AXT.CFG; empty: none
        std::vector<std::string> args;   // before the command
        int status;
    };
    const Case cases[] = {
        {"chosen in axt", "Default Printer Port: LPT2\r\n", {}, 0},
        {"named", "", {"--port", "LPT2"}, 0},
        {"named over the choice", "Default Printer Port: LPT2\r\n", {"--port", "LPT3"}, 4},
        {"none chosen: LPT1", "", {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cfg = b.s.path("config/axt/AXT.CFG");
        fs::remove(cfg);
        if (!c.config.empty()) write_file(cfg, c.config);
        std::vector<std::string> args = c.args;
        args.push_back("info");
        const run_result r = b.cli(args, false, {{"AXT_LPT2", b.port()}});
        EXPECT_EQ(r.status, c.status) << r.err;
    }
}

// A port that cannot be opened is named as it was given, with the whole reason (exit 4); a
// description that is none of the kinds of port, from --port or from the chosen port's
// AXT_LPTn, is a usage error naming the bad part and listing the known ones (exit 2).
TEST(CliPort, APortIsNamedAsGivenAndADescriptionOfNoKindIsAUsageError) {
    bench b(fresh_radio_image(1024));
    ASSERT_FALSE(file_exists("/dev/i2c-99") || file_exists("/dev/parport1") || file_exists("/dev/parport7"));
    const std::string new_radio = b.s.path("new.bin");
    const std::string try_help = "axt-cli: try 'axt-cli --help'\n";
    const std::string kinds =
        "sim:PATH[,OPTION]..., i2c:N, i2c:DEVICE, ch341:[BUS-PORT][,speed=KHZ], none, or a ppdev device path such "
        "as /dev/parport0)\n";
    const std::string not_a_port = " is not a port (known: LPT1, LPT2, LPT3, " + kinds;
    const std::string options = "(known: unplugged, readonly, flaky=N, unplug_after=N, blocks=DIGITS, page=16, page=8, existing)\n";
    struct Case {
        std::vector<std::string> args;  // before the command
        std::map<std::string, std::string> env;
        int status;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"--port", "i2c:99"}, {}, 4,
         "axt-cli: Port i2c:99 Is Not Available\n"
         "axt-cli: cannot open /dev/i2c-99: no such device (load module i2c-dev)\n"},
        {{"--port", "sim:nodir/x.bin"}, {}, 4,
         "axt-cli: Port sim:nodir/x.bin Is Not Available\n"
         "axt-cli: cannot create simulated radio image nodir/x.bin: No such file or directory\n"},
        {{"--port", "/dev/parport7"}, {}, 4,
         "axt-cli: Port /dev/parport7 Is Not Available\n"
         "axt-cli: cannot open /dev/parport7: no such device (load module ppdev)\n"},
        {{"--port", "none"}, {}, 4, "axt-cli: Port none Is Not Available\naxt-cli: --port is none: no such port\n"},
        // An empty AXT_LPTn is as if it were unset: the port's own ppdev device.
        {{"--port", "LPT2"}, {{"AXT_LPT2", ""}}, 4,
         "axt-cli: Printer Port LPT2 Is Not Available\n"
         "axt-cli: cannot open /dev/parport1: no such device (load module ppdev)\n"},
        {{"--port", "LPT9"}, {}, 2, "axt-cli: --port: \"LPT9\"" + not_a_port + try_help},
        {{"--port", "foo"}, {}, 2, "axt-cli: --port: \"foo\"" + not_a_port + try_help},
        {{"--port", "sim:" + new_radio + ",flakey=3"}, {}, 2,
         "axt-cli: --port: unknown simulated radio option \"flakey=3\" " + options + try_help},
        {{"--port", "sim:" + new_radio + ",readonly,flaky=x"}, {}, 2,
         "axt-cli: --port: simulated radio option \"flaky=x\": N must be a whole number from 1 up\n" + try_help},
        {{"--port", "sim:" + new_radio + ",blocks=9"}, {}, 2,
         "axt-cli: --port: simulated radio option \"blocks=9\": list the answering blocks as digits 0 to 7\n" +
             try_help},
        {{"--port", "sim:" + new_radio + ",page=4"}, {}, 2,
         "axt-cli: --port: simulated radio option \"page=4\": a page is 16 or 8 bytes\n" + try_help},
        {{"--port", "sim:"}, {}, 2, "axt-cli: --port: simulated radio: no image file named (sim:PATH)\n" + try_help},
        {{"--port", "i2c:"}, {}, 2, "axt-cli: --port: i2c: names no adapter (i2c:N or i2c:DEVICE)\n" + try_help},
        {{"--port", "ch341:1-9,speed=300"}, {}, 2,
         "axt-cli: --port: CH341 adapter option \"speed=300\" is none of speed=20, speed=100, speed=400, "
         "speed=750 (kHz)\n" + try_help},
        {{"--port", "ch341:,fast"}, {}, 2,
         "axt-cli: --port: CH341 adapter option \"fast\" is none of speed=20, speed=100, speed=400, "
         "speed=750 (kHz)\n" + try_help},
        {{"--port", "ch341:1-"}, {}, 2,
         "axt-cli: --port: ch341: \"1-\" is no USB path; name the adapter as sysfs does (ch341:1-1, ch341:3-2.4)\n" +
             try_help},
        {{}, {{"AXT_LPT1", "foo"}}, 2, "axt-cli: AXT_LPT1: \"foo\"" + not_a_port + try_help},
        {{}, {{"AXT_LPT1", "sim:" + new_radio + ",flakey=3"}}, 2,
         "axt-cli: AXT_LPT1: unknown simulated radio option \"flakey=3\" " + options + try_help},
        {{"--port", "LPT3"}, {{"AXT_LPT3", "LPT1"}}, 2,
         "axt-cli: AXT_LPT3: \"LPT1\" names a printer port, not what one is (known: " + kinds + try_help},
    };
    // Where no adapter is attached (as on a machine without USB), ch341: is no port.
    if (!a_ch341_is_attached()) {
        const std::string none_attached = "axt-cli: no CH341 adapter in I2C mode (USB 1a86:5512) is attached\n";
        cases.push_back({{"--port", "ch341:"}, {}, 4, "axt-cli: Port ch341: Is Not Available\n" + none_attached});
        cases.push_back({{"--port", "ch341:1-9,speed=400"}, {}, 4,
                         "axt-cli: Port ch341:1-9,speed=400 Is Not Available\n" + none_attached});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? c.env.begin()->second : c.args.back());
        std::vector<std::string> args = c.args;
        args.push_back("info");
        const run_result r = b.cli(args, false, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(file_exists(new_radio)) << "a refused description opens nothing";
        EXPECT_FALSE(fs::exists(b.s.path("work/nodir")));
    }
    EXPECT_TRUE(b.image() == fresh_radio_image(1024));
}

TEST(CliUsage, BadCommandLinesExitTwoAndHelpAndVersionExitZero) {
    bench b(fresh_radio_image(1024));
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"read"},                        // needs -o
             {"write"},                       // needs its file
             {"write", "a.txt", "b.txt"},
             {"info", "--changed-only"},      // not an option of info
             {"write", "a.txt", "--bogus"},
             {"--port"},
         }) {
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(r.err.substr(0, 9), "axt-cli: ");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(b.image() == fresh_radio_image(1024));
    }
    const run_result help = b.cli({"--help"}, false);
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"info", "read -o FILE", "write FILE", "verify FILE", "backup -o IMAGE",
                                "restore IMAGE", "list FILE [--csv]", "export FILE -o OUT.csv",
                                "import IN.csv -o FILE", "image FILE -o IMAGE"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    const run_result version = b.cli({"--version"}, false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, 8), "axt-cli ");
}

// ---- progress ----------------------------------------------------------------------------------

// On a terminal the working line, the bar and the percentage are redrawn in place after
// each channel, as the full-screen dialog shows them; the last stays when the command ends.
TEST(CliProgress, OnATerminalEachChannelRedrawsLineBarAndPercentage) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("t.txt", twenty_channel_file());
    const auto quote = [](const std::string& s) { return "'" + s + "'"; };
    tmux_session t(quote(bin_dir() + "/axt-cli") + " --port " + quote(b.port()) + " write " +
                       quote(file) + " --no-backup",
                   b.s.path("work"),
                   {{"AXT_TEST_CLOCK", "1"}, {"XDG_DATA_HOME", b.s.path("data")},
                    {"XDG_STATE_HOME", b.s.path("state")}});
    ASSERT_TRUE(t.wait_exit(20000));
    EXPECT_EQ(t.exit_status(), 0);
    const auto bar = [](int cells) {
        std::string s;
        for (int i = 0; i < 34; ++i) s += i < cells ? "\u2591" : " ";
        return s;
    };
    const std::string out = t.output();
    // 1 of 20 channels: 5 %, one cell of 34; all 20: the whole bar.
    EXPECT_NE(out.find("\r     Writing Channel 000 ...      " + bar(1) + "   5%"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\r     Writing Channel 019 ...      " + bar(34) + " 100%"), std::string::npos)
        << out;
    EXPECT_NE(t.screen().find("Writing Channel 019 ...      " + bar(34) + " 100%"), std::string::npos)
        << t.screen();
}

// ---- Ctrl-C ------------------------------------------------------------------------------------

struct stopped_run {
    int status = -1;  // as the shell sees it
    std::string err;
};

// Starts axt-cli on the bench's radio with the real clock, waits until the radio's image
// holds `record` as the record of channel `after`, then sends the signal.
stopped_run stop_when_written(const bench& b, const std::vector<std::string>& args, int after,
                              const record_bytes& record, int sig, std::string data_home = {}) {
    if (data_home.empty()) data_home = b.s.path("data");
    const std::string program = bin_dir() + "/axt-cli";
    std::vector<std::string> words = {program, "--port", b.port()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string err_path = b.s.path("stderr.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        ::setenv("XDG_STATE_HOME", b.s.path("state").c_str(), 1);
        ::setenv("TMPDIR", b.s.path("tmp").c_str(), 1);
        ::unsetenv("AXT_TEST_CLOCK");
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(b.s.path("work").c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (get_record(b.image(), after) != record && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), read_file(err_path)};
}

// A Write of twenty channels of 146.5200 over a radio with a byte of its own at 0x100, to be
// stopped or cut off on the way: the radio before, and the image the table (or restore of the
// image) leaves in every record.
struct twenty_writes {
    std::string before = with_byte_of_its_own(fresh_radio_image(1024));
    std::vector<std::string> rows = rows_of_146_52();
    std::string image = every_record_146_52(before);

    // The words with "TABLE" and "IMAGE" made the bench's files holding them.
    std::vector<std::string> files_in(const bench& b, std::vector<std::string> args) const {
        for (auto& a : args) {
            if (a == "TABLE") a = b.put("t.txt", channel_file(true, false, rows));
            if (a == "IMAGE") a = b.put("image.bin", image);
        }
        return args;
    }

    static std::string with_byte_of_its_own(std::string image) {
        image[0x100] = '\x42';
        return image;
    }
    static std::vector<std::string> rows_of_146_52() {
        std::vector<std::string> rows;
        for (int n = 0; n < 20; ++n) rows.push_back(row(n, "146.5200", "+00.6000", "Tone", "100.0"));
        return rows;
    }
    static std::string every_record_146_52(std::string image) {
        for (int n = 0; n < 20; ++n) put_record(image, n, record_146_52);
        return image;
    }
};

// Ctrl-C or SIGTERM stops a Write or a restore at a record boundary; before the program ends
// by the signal, it says how many channels went in and gives the command that puts back the
// backup it took.
TEST(CliInterrupt, AStoppedWriteOrRestoreSaysHowFarAndHowToUndoIt) {
    struct Case {
        const char* name;
        int sig;
        std::vector<std::string> args;  // "TABLE" a channel file, "IMAGE" an image
        bool backed_up;
    };
    const Case cases[] = {
        {"write, Ctrl-C", SIGINT, {"write", "TABLE"}, true},
        {"write --no-backup, SIGTERM", SIGTERM, {"write", "TABLE", "--no-backup"}, false},
        {"restore, SIGTERM", SIGTERM, {"restore", "IMAGE"}, true},
        {"restore --no-backup, Ctrl-C", SIGINT, {"restore", "IMAGE", "--no-backup"}, false},
    };
    const twenty_writes w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(w.before);
        const std::vector<std::string> args = w.files_in(b, c.args);
        const stopped_run r = stop_when_written(b, args, 2, record_146_52, c.sig);
        EXPECT_EQ(r.status, 128 + c.sig);

        const std::string stopped = b.image();
        int written = 0;
        for (int n = 0; n < 20; ++n) {
            const record_bytes record = get_record(stopped, n);
            EXPECT_TRUE(record == record_146_52 || record == get_record(w.before, n))
                << "channel " << n << " half written";
            written += record == record_146_52;
        }
        EXPECT_GE(written, 3);
        EXPECT_LT(written, 20);  // it stopped, not finished

        const std::string said = "axt-cli: " + args[0] + " stopped after " +
                                 std::to_string(written) + " of 20 channels were written\n";
        const auto files = b.backup_files();
        if (!c.backed_up) {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(r.err, said + "axt-cli: no backup was taken (--no-backup)\n");
            continue;
        }
        ASSERT_EQ(files.size(), 1u);
        const std::string back = "axt-cli --port " + b.port() + " restore " + files[0];
        ASSERT_EQ(r.err, said + "axt-cli: to put the radio back as it was: " + back + "\n");
        // The command given does what it says (its words hold no blank or quote).
        std::vector<std::string> words;
        for (std::size_t at = 0, next = 0; at < back.size(); at = next + 1) {
            next = std::min(back.find(' ', at), back.size());
            words.push_back(back.substr(at, next - at));
        }
        ASSERT_EQ(words[0], "axt-cli");
        const run_result restored = b.cli({words.begin() + 1, words.end()}, false);
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_TRUE(b.image() == w.before);
    }
}

// A Write that fails once it has begun writing (the cable pulled) leaves a radio half written:
// it says how to put it back, as a stopped one does, and that command does it.
TEST(CliFailures, AWriteThatFailsOnceWritingBeganSaysHowToUndoIt) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "TABLE" a channel file, "IMAGE" an image
        int starts;                     // before the cable comes off
    };
    const Case cases[] = {
        {"write", {"write", "TABLE"}, 400},
        {"write --fast", {"write", "TABLE", "--fast"}, 200},
        {"restore", {"restore", "IMAGE"}, 400},
        {"restore --fast", {"restore", "IMAGE", "--fast"}, 200},
    };
    const twenty_writes w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(w.before, "unplug_after=" + std::to_string(c.starts));
        const std::vector<std::string> args = w.files_in(b, c.args);
        const run_result r = b.cli(args);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_FALSE(b.image() == w.before) << "the cable came off before anything was written";
        EXPECT_FALSE(b.image() == w.image) << "the cable came off after everything was written";
        const auto files = b.backup_files();
        ASSERT_EQ(files.size(), 1u);
        const std::string back = "to put the radio back as it was: axt-cli --port " + b.port() + " restore " + files[0];
        EXPECT_TRUE(r.err.starts_with(b.on_radio("Write Operation Failed; "))) << r.err;
        EXPECT_TRUE(r.err.ends_with("axt-cli: " + back + "\n")) << r.err;
        // With the cable back in, the command given puts the radio back.
        const run_result restored = b.cli({"--port", "sim:" + b.radio(), "restore", files[0]}, false);
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_TRUE(b.image() == w.before);
    }
}

// A backup in a folder whose name holds control bytes: the command to put it back shows them
// written out, in the $'...' quotes a shell reads back as those bytes, and runs as shown.
TEST(CliInterrupt, TheRestoreCommandIsSafeToShowAndToPaste) {
    std::vector<std::string> rows;
    for (int n = 0; n < 20; ++n) rows.push_back(row(n, "146.5200", "+00.6000", "Tone", "100.0"));
    const std::string before = fresh_radio_image(1024);
    bench b(before);
    const std::string data = b.s.path("da\x1b[2Jta 'x'");
    const stopped_run r = stop_when_written(b, {"write", b.put("t.txt", channel_file(true, false, rows))},
                                            2, record_146_52, SIGINT, data);
    EXPECT_EQ(r.status, 128 + SIGINT);
    const std::string lead = "axt-cli: to put the radio back as it was: ";
    const std::size_t at = r.err.find(lead);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string command = r.err.substr(at + lead.size(), r.err.find('\n', at) - at - lead.size());
    EXPECT_EQ(command.find('\x1b'), std::string::npos) << command;
    EXPECT_NE(command.find("$'"), std::string::npos) << command;
    EXPECT_NE(command.find("\\x1b[2J"), std::string::npos) << command;

    run_options pasted = b.options({}, false, {{"XDG_DATA_HOME", data}});
    pasted.program = "/bin/bash";  // the $'...' quotes are bash's and zsh's
    pasted.args = {"-c", "PATH=" + bin_dir() + ":$PATH; exec " + command + " --no-backup"};
    const run_result restored = run_program(pasted);
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_TRUE(b.image() == before);
}

// ---- info and list ----------------------------------------------------------------------------

TEST(CliInfo, ShowsTheCapacityTheOptionsAndTheBlock) {
    std::string image = fresh_radio_image(2048);
    image[0x301] = '\x5A';
    image[0x302] = '\x00';
    bench b(image, "blocks=0123456");  // block 7 silent: 80 channels
    const run_result r = b.cli({"info"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "This radio has 80 channels.\n"
              "LCD Display: Frequency\n"
              "Protect: Yes\n"
              "Information Block: A5 5A 00 FF FF FF FF FF FF FF FF FF FF FF FF FF\n");
}

TEST(CliList, PrintsTheTableInUtf8ThenTheOptions) {
    bench b(fresh_radio_image(1024));
    const run_result r = b.cli({"list", b.put("t.txt", twenty_channel_file())}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              " Channel │ Frequency │  Offset  │ CTCSS │ Tone  \n"
              "  000   │ 146.5200  │ +00.6000 │ Tone  │ 100.0\n"
              "  003   │ 145.6125  │ -00.6000 │ T/TSQ │  88.5\n"
              "  007   │ 446.0050  │  00.0000 │ None  │ None \n"
              "  019   │ 147.0000  │ +00.0125 │ None  │ None \n"
              "LCD Display: Channel\n"
              "Protect: No\n");
}

// ---- channel plans of other programs -----------------------------------------------------------

std::string fixture_text(const std::string& name) { return read_file(src_dir() + "/tests/fixtures/" + name); }

TEST(CliExport, TheSampleGivesTheGoldenCsvAndListCsvTheSameBytes) {
    bench b(fresh_radio_image(1024));
    const std::string sample = src_dir() + "/samples/club.txt";
    const run_result e = b.cli({"export", sample, "-o", b.s.path("club.csv")}, false);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out + e.err, "");
    const std::string golden = fixture_text("exports/club.csv");
    EXPECT_EQ(read_file(b.s.path("club.csv")), golden);
    const run_result l = b.cli({"list", "--csv", sample}, false);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, golden);
}

// Rows at the edges of the channel rules go out as CSV and come back as the same file, even
// under --strict: the export holds nothing the table does not keep.
TEST(CliExport, ImportStrictGivesBackTheChannelFileByteForByte) {
    bench b(fresh_radio_image(1024));
    const std::string file = channel_file(true, true, {
        row(0, "010.0000", " 00.0000", "None", "None "),     // lowest frequency
        row(1, "146.5200", "+00.6000", "Tone", "100.0"),
        row(2, "145.6125", "-00.6000", "T/TSQ", " 67.0"),    // 12.5 kHz step
        row(3, "446.0125", "+05.0000", "T/TSQ", "254.1"),
        row(4, "147.0000", "+00.0125", "Tone", " 88.5"),     // a 12.5 kHz offset
        row(5, "025.9950", "-15.9950", "None", "None "),     // transmits on 10.0000
        row(6, "984.0000", "+15.9950", "Tone", "123.0"),     // transmits on 999.9950
        row(99, "999.9950", " 00.0000", "T/TSQ", "162.2"),   // highest frequency
        row(199, "050.0250", " 00.0000", "None", "None "),   // the last channel
    });
    const std::string in = b.put("edge.txt", file);
    ASSERT_EQ(b.cli({"export", in, "-o", b.s.path("edge.csv")}, false).status, 0);
    const run_result r =
        b.cli({"import", b.s.path("edge.csv"), "-o", b.s.path("back.txt"), "--strict"}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(b.s.path("back.txt")), file);
}

// What a CSV row gives that the radio cannot hold is refused, naming its line and column;
// what the table takes without keeping is said once per kind, with how many lines gave it;
// --strict refuses that too. A refused file leaves no channel file behind.
TEST(CliImport, RefusesWhatCannotBeHeldAndSaysWhatIsNotKept) {
    bench b(fresh_radio_image(1024));
    const std::string header = "Location,Name,Frequency,Duplex,Offset,Mode,Skip,Power,Comment\n";
    struct Case {
        const char* name;
        std::string rows;  // after the header; the first is line 2
        bool strict;
        int status;
        std::string err;   // after "axt-cli: p.csv: " on each line
        bool written;
    };
    const Case cases[] = {
        {"as the export writes it", "1,,146.520000,+,0.600000,FM,,50W,\n", true, 0, "", true},
        {"receive only", "1,,146.520000,off,0,FM,,50W,\n", false, 3,
         "Line 2, Duplex: Duplex off (Receive Only) Cannot Be Held\n", false},
        {"AM", "1,,146.520000,,0,AM,,50W,\n", false, 3,
         "Line 2, Mode: Mode \"AM\" Cannot Be Held\n", false},
        {"DV", "1,,146.520000,,0,DV,,50W,\n", false, 3,
         "Line 2, Mode: Mode \"DV\" Cannot Be Held\n", false},
        {"DMR among good rows", "1,,146.520000,,0,FM,,50W,\n2,,146.530000,,0,DMR,,50W,\n", false, 3,
         "Line 3, Mode: Mode \"DMR\" Cannot Be Held\n", false},
        {"names", "1,Town,146.520000,,0,FM,,50W,\n2,,146.53,,0,FM,,50W,\n3,Hill,146.54,,0,FM,,50W,\n",
         false, 0, "Name not kept on 2 lines (the radio has no channel names)\n", true},
        {"a comment", "1,,146.520000,,0,FM,,50W,club net\n", false, 0,
         "Comment not kept on 1 line (the radio has no comments)\n", true},
        {"a skip mark", "1,,146.520000,,0,FM,S,50W,\n", false, 0,
         "Skip not kept on 1 line (the radio has no scan skip marks)\n", true},
        {"another power", "1,,146.520000,,0,FM,,5W,\n", false, 0,
         "Power not kept on 1 line (a channel holds no power level)\n", true},
        {"NFM", "1,,146.520000,,0,NFM,,50W,\n", false, 0,
         "Mode NFM taken as FM on 1 line (the radio has no narrow FM)\n", true},
        {"every kind", "1,Town,146.520000,,0,NFM,S,5W,net\n", false, 0,
         "Name not kept on 1 line (the radio has no channel names)\n"
         "Comment not kept on 1 line (the radio has no comments)\n"
         "Skip not kept on 1 line (the radio has no scan skip marks)\n"
         "Power not kept on 1 line (a channel holds no power level)\n"
         "Mode NFM taken as FM on 1 line (the radio has no narrow FM)\n",
         true},
        {"names under --strict", "1,Town,146.520000,,0,FM,,50W,\n", true, 3,
         "Name not kept on 1 line (the radio has no channel names)\nrefused by --strict\n", false},
        {"NFM under --strict", "1,,146.520000,,0,NFM,,50W,\n", true, 3,
         "Mode NFM taken as FM on 1 line (the radio has no narrow FM)\n"
         "refused by --strict\n",
         false},
    };
    const std::string out = b.s.path("t.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(out, ec);
        write_file(b.s.path("work/p.csv"), header + c.rows);
        std::vector<std::string> args = {"import", "p.csv", "-o", out};
        if (c.strict) args.push_back("--strict");
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, c.status);
        std::string expected;
        for (std::size_t at = 0; at < c.err.size();) {
            const std::size_t end = c.err.find('\n', at) + 1;
            expected += "axt-cli: p.csv: " + c.err.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(file_exists(out), c.written);
    }
    // NFM comes in as the FM channel it is taken as.
    write_file(b.s.path("work/p.csv"), header + "1,,146.520000,,0,NFM,,50W,\n");
    ASSERT_EQ(b.cli({"import", "p.csv", "-o", out}, false).status, 0);
    EXPECT_EQ(read_file(out),
              channel_file(true, true, {row(1, "146.5200", " 00.0000", "None", "None ")}));
}

// list and image read a CSV file as import does: the same notices, and --strict refuses the
// file before anything is printed or written.
TEST(CliImport, ListAndImageSayWhatIsNotKeptAndRefuseItUnderStrict) {
    bench b(fresh_radio_image(1024));
    write_file(b.s.path("work/p.csv"), "Location,Name,Frequency\n1,Town,146.520000\n");
    const std::string notice = "axt-cli: p.csv: Name not kept on 1 line (the radio has no channel names)\n";
    const run_result listed = b.cli({"list", "p.csv"}, false);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, notice);
    EXPECT_NE(listed.out.find("  001   "), std::string::npos);
    const run_result imaged = b.cli({"image", "p.csv", "-o", b.s.path("p.bin"), "--size", "1024"}, false);
    EXPECT_EQ(imaged.status, 0);
    EXPECT_EQ(imaged.err, notice);
    EXPECT_TRUE(file_exists(b.s.path("p.bin")));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "p.csv", "--strict"},
          std::vector<std::string>{"list", "--csv", "p.csv", "--strict"},
          std::vector<std::string>{"image", "p.csv", "-o", b.s.path("q.bin"), "--strict"}}) {
        SCOPED_TRACE(args[0]);
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, notice + "axt-cli: p.csv: refused by --strict\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(file_exists(b.s.path("q.bin")));
}

// A file of thousands of bad lines: the first ten faults with their lines, then how many
// more, and nothing written.
TEST(CliImport, AFileOfManyBadLinesReportsTheFirstFewAndCountsTheRest) {
    bench b(fresh_radio_image(1024));
    constexpr int bad_lines = 4000;
    std::string csv = "Location,Frequency\n";
    for (int i = 0; i < bad_lines; ++i) csv += std::to_string(i % 200) + ",146.5211\n";
    write_file(b.s.path("work/many.csv"), csv);
    const run_result r = b.cli({"import", "many.csv", "-o", b.s.path("t.txt")}, false);
    EXPECT_EQ(r.status, 3);
    std::string expected;
    for (int line = 2; line < 12; ++line)
        expected += "axt-cli: many.csv: Line " + std::to_string(line) +
                    ", Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps\n";
    // every line has the frequency fault; each after the first 200 repeats a location too
    const int faults = bad_lines + (bad_lines - 200);
    expected += "axt-cli: many.csv: and " + std::to_string(faults - 10) + " more faults\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_FALSE(file_exists(b.s.path("t.txt")));
}

// Every message about a file the command reads begins with the file as it was named, and
// gives the reason: missing, no regular file, unreadable, too large, or the line at fault. A
// control character in a name or in the file's text is written out, never sent raw.
TEST(CliFiles, EveryMessageAboutAFileBeginsWithItsPath) {
    bench b(fresh_radio_image(1024));
    const std::string work = b.s.path("work");
    fs::create_directory(work + "/folder.txt");
    ASSERT_EQ(::mkfifo((work + "/fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((work + "/fifo.bin").c_str(), 0600), 0);
    {
        // 17 MiB, holes but for its last byte: over the limit of every reader
        write_file(work + "/big.txt", "");
        fs::resize_file(work + "/big.txt", (17u << 20) - 1);
        std::FILE* f = std::fopen((work + "/big.txt").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputc('x', f);
        std::fclose(f);
    }
    write_file(work + "/locked.txt", twenty_channel_file());
    ::chmod((work + "/locked.txt").c_str(), 0);
    std::string bad = twenty_channel_file();
    bad.replace(bad.find("446.0050"), 8, "446.0060");
    write_file(work + "/bad.txt", bad);
    write_file(work + "/escape.csv", "Location,Frequency,Tone\n1,146.520000,\x1b[2J\n");

    const std::string cannot_open = "File Not Found or Cannot Open File";
    const std::string too_large = "too large (17825792 bytes; the limit is 16777216)";
    struct Case {
        std::string file;
        std::string err;  // after "axt-cli: "
    };
    std::vector<Case> cases = {
        {"none.txt", "none.txt: " + cannot_open + " (No such file or directory)"},
        {"nodir/none.txt", "nodir/none.txt: " + cannot_open + " (No such file or directory)"},
        {"folder.txt", "folder.txt: " + cannot_open + " (Is a directory)"},
        {"fifo.txt", "fifo.txt: " + cannot_open + " (not a regular file)"},
        {"big.txt", "big.txt: " + too_large},
        {"bad.txt", "bad.txt: Bad Frequency; Line 7"},
        {"escape.csv", "escape.csv: Line 2, Tone: Unknown Tone Mode \"\\x1b[2J\""},
        {"new\nline.txt", "new\\nline.txt: " + cannot_open + " (No such file or directory)"},
        {b.s.path("work/none.csv"), b.s.path("work/none.csv") + ": " + cannot_open +
                                        " (No such file or directory)"},
    };
    if (::geteuid() != 0)  // root reads any file
        cases.push_back({"locked.txt", "locked.txt: " + cannot_open + " (Permission denied)"});
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list", c.file},
              std::vector<std::string>{"verify", c.file},
              std::vector<std::string>{"image", c.file, "-o", b.s.path("x.bin")}}) {
            SCOPED_TRACE(args[0] + " " + c.file);
            const run_result r = b.cli(args, args[0] == "verify");
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "axt-cli: " + c.err + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
    // import and image --from read their file whole as well: the same messages.
    for (const Case& c : {cases[0], cases[3], cases[4]}) {
        SCOPED_TRACE(c.file);
        const run_result imported = b.cli({"import", c.file, "-o", b.s.path("t.txt")}, false);
        EXPECT_EQ(imported.status, 3);
        EXPECT_EQ(imported.err, "axt-cli: " + c.err + "\n");
        const std::string image = c.file.substr(0, c.file.size() - 4) + ".bin";
        if (c.file == "big.txt") fs::rename(work + "/big.txt", work + "/big.bin");
        const run_result from = b.cli({"image", b.put("table.txt", twenty_channel_file()), "-o",
                                       b.s.path("x.bin"), "--from", image}, false);
        EXPECT_EQ(from.status, 3);
        EXPECT_EQ(from.err, "axt-cli: " + image + c.err.substr(c.file.size()) + "\n");
    }
    EXPECT_FALSE(file_exists(b.s.path("t.txt")));
    EXPECT_FALSE(file_exists(b.s.path("x.bin")));
}

TEST(CliImport, AHandMadeCsvFileBecomesTheChannelFileItDescribes) {
    bench b(fresh_radio_image(1024));
    const std::string csv = b.put(
        "repeaters.csv",
        "\xEF\xBB\xBF# exported from the club spreadsheet\r\n"
        "# columns in the spreadsheet's own order\r\n"
        "Name,Frequency,Location,Tone,cToneFreq,rToneFreq,Offset,Duplex,Power\r\n"
        "\"Town, input\",146.520000,1,TSQL,123.0,88.5,0.600000,+,5W\r\n"
        "Split,145.500000,2,,88.5,88.5,144.900000,split,\r\n"
        "Suffix,439.2 MHz,3,Tone,88.5,100.0,7.6,-,\r\n"
        "Unused,0.000000,4,DTCS,88.5,88.5,0,,\r\n");
    const run_result r = b.cli({"import", csv, "-o", b.s.path("t.txt")}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(b.s.path("t.txt")),
              channel_file(true, true, {
                  row(1, "146.5200", "+00.6000", "T/TSQ", "123.0"),
                  row(2, "145.5000", "-00.6000", "None", "None "),
                  row(3, "439.2000", "-07.6000", "Tone", "100.0"),
              }));
}

// Every bad row of the file in one run, each with its line and column; nothing is written.
TEST(CliImport, ListsEveryBadRowAndWritesNothing) {
    bench b(fresh_radio_image(1024));
    const std::string csv = b.put("bad.csv",
                                  "Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\n"
                                  "0,146.520000,,0,,88.5,88.5\n"
                                  "1,146.521000,,0,,88.5,88.5\n"
                                  "2,146.520000,+,0.6,TSQL-R,88.5,88.5\n"
                                  "3,999.995000,+,0.005,,88.5,88.5\n"
                                  "0,146.520000,,0,Tone,88.5,88.5\n"
                                  "5,146.520000,,0,TSQL,88.5,69.0\n"
                                  "6,146.520000\n");
    // Named as it was given: here from the folder the command runs in.
    const run_result r = b.cli({"import", "../bad.csv", "-o", b.s.path("t.txt")}, false);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "axt-cli: ../bad.csv: Line 3, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps\n"
              "axt-cli: ../bad.csv: Line 4, Tone: Tone Mode TSQL-R Cannot Be Held\n"
              "axt-cli: ../bad.csv: Line 5, Offset: Frequency/Offset Combination Invalid\n"
              "axt-cli: ../bad.csv: Line 6, Location: Location 0 Also On Line 2\n"
              "axt-cli: ../bad.csv: Line 7, cToneFreq: Tone \"69.0\" Is Not In The Tone List\n"
              "axt-cli: ../bad.csv: Line 8: Row Has 2 Of The 7 Fields\n");
    EXPECT_FALSE(file_exists(b.s.path("t.txt")));
    EXPECT_EQ(b.cli({"import", b.put("c.txt", twenty_channel_file()), "-o", b.s.path("t.txt")}, false).status, 3);
    EXPECT_FALSE(file_exists(b.s.path("t.txt")));
}

// The image of a table is the radio a Write leaves: byte for byte, raw or as Intel HEX, and
// it opens to the same table.
TEST(CliImage, IsWhatAWriteLeavesInTheRadioAndOpensToTheSameTable) {
    std::string before = fresh_radio_image(1280);
    for (std::size_t i = 0x303; i < before.size(); i += 7) before[i] = static_cast<char>(i);  // bytes no Write touches
    before[0x300] = '\xA5';
    bench b(before);
    const std::string start = b.put("before.bin", before);
    const std::string file = b.put("t.txt", twenty_channel_file());
    ASSERT_EQ(b.cli({"write", file, "--no-backup"}).status, 0);
    const std::string written = b.image();

    for (const char* name : {"t.bin", "T.HEX"}) {
        SCOPED_TRACE(name);
        const run_result r = b.cli({"image", file, "-o", b.s.path(name), "--from", start}, false);
        ASSERT_EQ(r.status, 0) << r.err;
        const run_result back = b.cli({"import", b.s.path(name), "-o", b.s.path("back.txt")}, false);
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(read_file(b.s.path("back.txt")), twenty_channel_file());
        EXPECT_EQ(b.cli({"list", b.s.path(name)}, false).out, b.cli({"list", file}, false).out);
    }
    EXPECT_TRUE(read_file(b.s.path("t.bin")) == written);
    const std::string hex = read_file(b.s.path("T.HEX"));
    EXPECT_EQ(hex.substr(0, 13), ":10000000FFFF");
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 1280 / 16 + 1);
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");

    // The radio itself, read as an image file: the table and its options.
    const run_result radio = b.cli({"list", b.radio()}, false);
    EXPECT_EQ(radio.out, b.cli({"list", file}, false).out);
}

TEST(CliImage, AFreshImageHasTheSizeAskedAndRefusesWhatDoesNotFit) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("t.txt", twenty_channel_file());
    ASSERT_EQ(b.cli({"image", file, "-o", b.s.path("a.bin")}, false).status, 0);
    EXPECT_EQ(read_file(b.s.path("a.bin")).size(), 2048u);
    ASSERT_EQ(b.cli({"image", file, "-o", b.s.path("b.bin"), "--size", "1024"}, false).status, 0);
    const std::string small = read_file(b.s.path("b.bin"));
    ASSERT_EQ(small.size(), 1024u);
    EXPECT_EQ(get_record(small, 0), record_146_52);
    EXPECT_EQ(get_record(small, 1), empty_record);

    const std::string big = b.put("big.txt", channel_file(true, true, {row(20, "146.5200", " 00.0000", "None", "None ")}));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"image", big, "-o", b.s.path("c.bin"), "--size", "1024"}, 6,
         "axt-cli: " + big + ": Channel 20 Lies Beyond The 20 Channels Of A 1024-Byte Image\n"},
        {{"image", file, "-o", b.s.path("c.bin"), "--size", "1100"}, 2,
         "axt-cli: --size must be 1024 to 2048 in steps of 256, not 1100\naxt-cli: try 'axt-cli --help'\n"},
        {{"image", file, "-o", b.s.path("c.bin"), "--size", "1024", "--from", b.s.path("a.bin")}, 2,
         "axt-cli: image takes --from or --size, not both\naxt-cli: try 'axt-cli --help'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const run_result r = b.cli(c.args, false);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(file_exists(b.s.path("c.bin")));
}

// An image of a size no radio has, of a radio never set up, or an Intel HEX file whose
// records fall outside the image or give a byte twice, is refused naming the file (and the
// line), whichever command meets it.
TEST(CliImage, WrongSizesAndAMissingCheckByteAreRefusedByName) {
    bench b(fresh_radio_image(1024));
    std::string unset = fresh_radio_image(1536);
    unset[0x300] = '\x00';
    struct Case {
        const char* name;
        std::string bytes;
        std::string err;
    };
    const Case cases[] = {
        {"short.bin", std::string(1000, '\xFF'), "1000 Bytes, Not 1024..2048 In Steps Of 256"},
        {"long.bin", fresh_radio_image(2048) + std::string(256, '\xFF'), "2304 Bytes, Not 1024..2048 In Steps Of 256"},
        {"unset.bin", unset, "No Radio Set-Up, Byte 300 Is 00, Not A5"},
        {"bad.hex", ":0400000001020304F3\r\n:00000001FF\r\n", "Line 1: Bad Checksum"},
        // 29 bytes: an extended linear address of FFFF0000, then a byte at offset FFFF, whose
        // address and length together pass 4 GiB.
        {"wrap.hex", ":02000004FFFFFC\n:01FFFF000001", "Line 2: Data Beyond 2048 Bytes"},
        {"overlap.hex", ":0400000001020304F2\r\n:02000200AA55FD\r\n:00000001FF\r\n",
         "Line 2: Overlaps The Data Of Line 1"},
    };
    const std::string file = b.put("t.txt", twenty_channel_file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = b.put(c.name, c.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list", image},
              std::vector<std::string>{"import", image, "-o", b.s.path("t2.txt")},
              std::vector<std::string>{"image", file, "-o", b.s.path("x.bin"), "--from", image}}) {
            const run_result r = b.cli(args, false);
            EXPECT_EQ(r.status, 3) << args[0];
            EXPECT_EQ(r.err, "axt-cli: " + image + ": " + c.err + "\n") << args[0];
        }
    }
    EXPECT_FALSE(file_exists(b.s.path("t2.txt")));
    EXPECT_FALSE(file_exists(b.s.path("x.bin")));
}

}  // namespace

namespace {

// ---- files the commands write -----------------------------------------------------------------

// Each command that writes a file; OUT stands for the file.
struct output_command {
    const char* name;
    std::vector<std::string> args;
    bool with_port;
};

std::vector<output_command> output_commands(const bench& b) {
    const std::string table = b.put("t.txt", twenty_channel_file());
    return {
        {"backup", {"backup", "-o", "OUT"}, true},
        {"read", {"read", "-o", "OUT"}, true},
        {"export", {"export", table, "-o", "OUT"}, false},
        {"import", {"import", b.radio(), "-o", "OUT"}, false},
        {"image", {"image", table, "-o", "OUT", "--size", "1024"}, false},
    };
}

std::vector<std::string> with_output(std::vector<std::string> args, const std::string& out) {
    for (auto& a : args)
        if (a == "OUT") a = out;
    return args;
}

struct stat lstat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A socket bound at the path, closed when it goes.
struct bound_socket {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    explicit bound_socket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::copy(path.begin(), path.end(), address.sun_path);
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~bound_socket() { ::close(fd); }
    bool bound = false;
};

constexpr unsigned nobody = 65534;

// The bytes an Intel HEX text holds, read as its format says: CR LF lines of ":", a count,
// a 16-bit address, a type and a checksum that brings the sum of the record's bytes to 0;
// data records (type 00) one after the other, then the end record. A test failure at the
// first line that is not so.
std::string bytes_of_intel_hex(const std::string& text) {
    std::string bytes;
    std::size_t at = 0;
    for (int line = 1;; ++line) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line " << line << " does not end in CR LF";
            return bytes;
        }
        const std::string record = text.substr(at, end - at);
        at = end + 2;
        std::vector<unsigned> fields;
        bool sound = record.size() >= 11 && record.size() % 2 == 1 && record[0] == ':';
        for (std::size_t i = 1; sound && i < record.size(); i += 2) {
            const std::string pair = record.substr(i, 2);
            sound = std::isxdigit(static_cast<unsigned char>(pair[0])) &&
                    std::isxdigit(static_cast<unsigned char>(pair[1]));
            if (sound) fields.push_back(static_cast<unsigned>(std::stoul(pair, nullptr, 16)));
        }
        unsigned sum = 0;
        for (const unsigned f : fields) sum += f;
        if (!sound || fields[0] != fields.size() - 5 || (sum & 0xFF) != 0) {
            ADD_FAILURE() << "line " << line << " is no sound record: " << record;
            return bytes;
        }
        if (fields[3] == 0x01) {
            EXPECT_EQ(record, ":00000001FF");
            EXPECT_EQ(at, text.size()) << "something after the end record";
            return bytes;
        }
        EXPECT_EQ(fields[3], 0x00u) << "line " << line;
        EXPECT_EQ((fields[1] << 8) | fields[2], bytes.size()) << "line " << line;
        for (std::size_t i = 4; i + 1 < fields.size(); ++i) bytes.push_back(static_cast<char>(fields[i]));
    }
}

// A device, a FIFO, a socket or a folder where a command's file would go: refused with the
// reason, and each stays what it was, with nothing written into it and no command waiting.
TEST(CliOutputs, ADeviceFifoSocketOrFolderIsRefusedAndStaysAsItWas) {
    bench b(fresh_radio_image(1024));
    // A device node of the test's own where it may make one (as the superuser), else the
    // system's, which a plain user's command must leave alone all the same.
    std::string device = b.s.path("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) device = "/dev/null";
    const std::string fifo = b.s.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for reading, so that no open for writing waits and whatever went in stays.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const bound_socket socket(b.s.path("sock"));
    ASSERT_TRUE(socket.bound);
    const std::string folder = b.s.path("folder");
    fs::create_directory(folder);
    struct target {
        const char* kind;
        std::string path;
    };
    const target targets[] = {
        {"a character device", device},
        {"a FIFO", fifo},
        {"a socket", b.s.path("sock")},
        {"a folder", folder},
    };
    for (const output_command& c : output_commands(b)) {
        for (const target& t : targets) {
            SCOPED_TRACE(std::string(c.name) + " onto " + t.kind);
            const struct stat before = lstat_of(t.path);
            const run_result r = b.cli(with_output(c.args, t.path), c.with_port);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "axt-cli: " + t.path + ": Cannot Open File For Output (" + t.kind +
                                 ", not a regular file)\n");
            const struct stat after = lstat_of(t.path);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        }
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the FIFO";
    ::close(reader);
    EXPECT_TRUE(fs::is_empty(folder));
    for (const std::string& name : names_in(b.s.dir))
        EXPECT_FALSE(name.starts_with(".axt-")) << name << " left behind";
}

// A link is kept and the file it leads to written, a link to a name not made yet makes that
// file, and a file replaced keeps its mode, its owner and its other names.
TEST(CliOutputs, ALinkIsWrittenThroughKeepingModeOwnerAndNames) {
    bench b(fresh_radio_image(1024));
    const bool can_give_away = ::geteuid() == 0;
    for (const output_command& c : output_commands(b)) {
        SCOPED_TRACE(c.name);
        // What the command writes into a new file: what each of the others must hold.
        const std::string plain = b.s.path(std::string(c.name) + ".plain");
        const run_result first = b.cli(with_output(c.args, plain), c.with_port);
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string expected = read_file(plain);

        const std::string dir = b.s.path(std::string(c.name) + "-files");
        fs::create_directory(dir);
        const std::string owned = dir + "/owned", twice = dir + "/twice";
        write_file(owned, "old");
        ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
        if (can_give_away) {
            ASSERT_EQ(::chown(owned.c_str(), nobody, nobody), 0);
        }
        write_file(twice, "old");
        ASSERT_EQ(::chmod(twice.c_str(), 0604), 0);
        ASSERT_EQ(::link(twice.c_str(), (dir + "/second").c_str()), 0);
        ASSERT_EQ(::symlink("owned", (dir + "/to-owned").c_str()), 0);
        ASSERT_EQ(::symlink("to-owned", (dir + "/to-to-owned").c_str()), 0);
        ASSERT_EQ(::symlink("new", (dir + "/to-new").c_str()), 0);
        const struct stat owned_before = lstat_of(owned), twice_before = lstat_of(twice);

        for (const char* name : {"to-to-owned", "twice", "to-new"}) {
            const run_result r = b.cli(with_output(c.args, dir + "/" + name), c.with_port);
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        }
        for (const char* link : {"to-owned", "to-to-owned", "to-new"})
            EXPECT_TRUE(S_ISLNK(lstat_of(dir + "/" + link).st_mode)) << link;
        EXPECT_EQ(read_file(owned), expected);
        const struct stat owned_after = lstat_of(owned);
        EXPECT_EQ(owned_after.st_mode, owned_before.st_mode);
        EXPECT_EQ(owned_after.st_uid, owned_before.st_uid);
        EXPECT_EQ(owned_after.st_gid, owned_before.st_gid);
        EXPECT_EQ(read_file(twice), expected);
        EXPECT_EQ(read_file(dir + "/second"), expected);
        const struct stat twice_after = lstat_of(twice);
        EXPECT_EQ(twice_after.st_ino, twice_before.st_ino);
        EXPECT_EQ(twice_after.st_nlink, 2u);
        EXPECT_EQ(twice_after.st_mode, twice_before.st_mode);
        EXPECT_EQ(read_file(dir + "/new"), expected);
        EXPECT_EQ(lstat_of(dir + "/new").st_mode, lstat_of(plain).st_mode);
        // Neither a temporary file nor a copy of old contents is left.
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"new", "owned", "second", "to-new",
                                                           "to-owned", "to-to-owned", "twice"}));
    }
}

// A file its user may not write is refused although the folder would let a new file be
// renamed over it; run as a plain user, as the superuser may write any file.
TEST(CliOutputs, AnUnwritableFileIsRefusedThoughItsFolderIsWritable) {
    bench b(fresh_radio_image(1024));
    const bool as_root = ::geteuid() == 0;
    // The plain user passes through the scratch folder, uses the radio and the temporary
    // folder, and may make files in the one that holds the file.
    ASSERT_EQ(::chmod(b.s.dir.c_str(), 0755), 0);
    for (const char* name : {"tmp", "work"}) ASSERT_EQ(::chmod(b.s.path(name).c_str(), 0777), 0);
    ASSERT_EQ(::chmod(b.radio().c_str(), 0666), 0);
    const std::string shared = b.s.path("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    for (const output_command& c : output_commands(b)) {
        if (std::string(c.name) != "backup" && std::string(c.name) != "export") continue;
        SCOPED_TRACE(c.name);
        const std::string file = shared + "/" + c.name + ".out";
        write_file(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const ino_t inode = lstat_of(file).st_ino;
        run_options o = b.options(with_output(c.args, file), c.with_port);
        if (as_root) {
            o.args.insert(o.args.begin(),
                          {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody),
                           "--clear-groups", fs::absolute(bin_dir() + "/axt-cli").string()});
            o.program = "/usr/bin/setpriv";
        }
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "axt-cli: " + file + ": Cannot Open File For Output (Permission denied)\n");
        EXPECT_EQ(read_file(file), "old");
        EXPECT_EQ(lstat_of(file).st_ino, inode);
        EXPECT_EQ(names_in(shared).size(), 1u) << ::testing::PrintToString(names_in(shared));
        fs::remove(file);
    }
}

// backup -o NAME.hex (any case) writes Intel HEX, and restore takes it back byte for byte,
// as list, import and image take such a file.
TEST(CliOutputs, AHexBackupIsIntelHexAndRestoreTakesItBack) {
    std::string original = fresh_radio_image(1024);
    for (std::size_t i = 0; i < 0x300; ++i) original[i] = static_cast<char>(i * 5 + 3);
    bench b(original);
    const std::string table = b.put("t.txt", twenty_channel_file());
    for (const char* name : {"b.hex", "B.HEX"}) {
        SCOPED_TRACE(name);
        const std::string hex = b.s.path(name);
        const run_result backup = b.cli({"backup", "-o", hex});
        ASSERT_EQ(backup.status, 0) << backup.err;
        EXPECT_EQ(bytes_of_intel_hex(read_file(hex)), original);

        ASSERT_EQ(b.cli({"write", table, "--no-backup"}).status, 0);
        ASSERT_TRUE(b.image() != original);
        const run_result restore = b.cli({"restore", hex, "--no-backup"});
        EXPECT_EQ(restore.status, 0) << restore.err;
        EXPECT_TRUE(b.image() == original);
        // Else the next name, equal but for its case, would be saved over this file.
        fs::remove(hex);
    }
    // A raw image under a .hex name is no Intel HEX: refused, the radio untouched.
    const std::string raw = b.put("raw.hex", fresh_radio_image(1024));
    const run_result r = b.cli({"restore", raw, "--no-backup"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "axt-cli: " + raw + ": Line 1: Not An Intel HEX Record\n");
    EXPECT_TRUE(b.image() == original);
}

// ---- the environment --------------------------------------------------------------------------

// Whatever TMPDIR names, every radio command does its work: a temporary folder that cannot be
// used is said, and calibra's report is made in /tmp instead.
TEST(CliEnvironment, EveryRadioCommandWorksWithAnUnusableTempFolder) {
    struct folder_case {
        const char* what;
        std::string tmpdir;
        const char* reason;
    };
    for (const folder_case& f : {folder_case{"missing", "/nonexistent", "No such file or directory"},
                                 folder_case{"a file", "/dev/null", "Not a directory"}}) {
        bench b(fresh_radio_image(1024));
        const std::string table = b.put("t.txt", twenty_channel_file());
        const std::string saved = b.put("saved.bin", b.image());
        struct command_case {
            std::vector<std::string> args;
            int status;
        };
        const command_case commands[] = {
            {{"info"}, 0},
            {{"read", "-o", b.s.path("read.txt")}, 0},
            {{"write", table}, 0},
            {{"verify", table}, 0},
            {{"write", table, "--changed-only", "--fast"}, 0},
            {{"backup", "-o", b.s.path("copy.bin")}, 0},
            {{"restore", saved}, 0},
        };
        for (const command_case& c : commands) {
            SCOPED_TRACE(std::string(f.what) + ": " + c.args[0]);
            const run_result r = b.cli(c.args, true, {{"TMPDIR", f.tmpdir}});
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.err, "axt-cli: temporary folder " + f.tmpdir + ": " + f.reason +
                                 "; calibra's report is made in /tmp instead\n");
        }
        const std::string copy = read_file(b.s.path("copy.bin"));
        EXPECT_EQ(copy.size(), 1024u);
        EXPECT_TRUE(copy != read_file(saved)) << "the backup is of the radio as written";
        EXPECT_TRUE(b.image() == read_file(saved));
        EXPECT_EQ(b.backup_files().size(), 3u);  // two writes and the restore
    }
}

// With a home folder that cannot be made (even by the superuser) and no XDG folders, the
// commands that need none work, a Write whose backup cannot be saved stops before its first
// byte, and one without a backup goes in, its log line said to be lost.
TEST(CliEnvironment, AHomeFolderThatCannotBeMadeStopsOnlyWhatNeedsIt) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    const std::string table = b.put("t.txt", twenty_channel_file());
    // An empty XDG variable counts as unset.
    run_options o = b.options({"write", table}, true,
                              {{"HOME", "/dev/null/home"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""},
                               {"XDG_STATE_HOME", ""}});
    const run_result write = run_program(o);
    EXPECT_EQ(write.status, 3);
    EXPECT_NE(write.err.find("Cannot Save Radio Backup; Radio Not Written"), std::string::npos)
        << write.err;
    EXPECT_TRUE(b.image() == before);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info"}, std::vector<std::string>{"read", "-o", b.s.path("r.txt")},
          std::vector<std::string>{"write", table, "--no-backup"}}) {
        o.args = b.options(args).args;
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, args[0] == "write" ? "axt-cli: cannot write the programming log: "
                                              "/dev/null/home/.local/state: not a folder\n"
                                            : "")
            << args[0];
    }
    EXPECT_TRUE(b.image() != before);
}

}  // namespace
