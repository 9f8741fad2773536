// axt-cli as a script runs it: the real binary against simulated radios, judged by the
// bytes of the radio's image, its standard output, standard error and exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/eeprom_radio.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const record_bytes record_146_52 = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
const record_bytes record_145_6125 = {0xD1, 0x45, 0x61, 0x00, 0x60, 0x80, 0x0D, 0x08};
const record_bytes empty_record = {0x00, 0, 0, 0, 0, 0, 0, 0};

// A folder of its own for one test, removed with everything in it at the end.
struct scratch {
    std::string dir = make_temp_dir();
    ~scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

// One workshop bench: a simulated radio, a channel file, and axt-cli run against them with
// its backups, temporary files and current folder all inside the scratch folder.
struct bench {
    scratch s;
    std::string sim_options;

    bench(const std::string& image, const std::string& options = "") : sim_options(options) {
        write_file(radio(), image);
        fs::create_directory(s.path("tmp"));
        fs::create_directory(s.path("work"));
    }
    std::string radio() const { return s.path("radio.bin"); }
    std::string image() const { return read_file(radio()); }
    std::string port() const {
        return "sim:" + radio() + (sim_options.empty() ? "" : "," + sim_options);
    }
    std::string backups() const { return s.path("data/axt/backups"); }
    std::string put(const std::string& name, const std::string& bytes) const {
        write_file(s.path(name), bytes);
        return s.path(name);
    }

    run_result cli(std::vector<std::string> args, bool with_port = true,
                   const std::map<std::string, std::string>& env = {}) const {
        run_options o;
        o.program = "axt-cli";
        if (with_port) args.insert(args.begin(), {"--port", port()});
        o.args = args;
        o.cwd = s.path("work");
        o.env["AXT_TEST_CLOCK"] = "1";
        o.env["AXT_LPT1"] = "none";
        o.env["AXT_LPT2"] = "none";
        o.env["AXT_LPT3"] = "none";
        o.env["XDG_DATA_HOME"] = s.path("data");
        o.env["XDG_CONFIG_HOME"] = s.path("config");
        o.env["TMPDIR"] = s.path("tmp");
        for (const auto& [k, v] : env) o.env[k] = v;
        return run_program(o);
    }
    std::vector<std::string> backup_files() const {
        std::vector<std::string> names;
        if (!fs::exists(backups())) return names;
        for (const auto& e : fs::directory_iterator(backups())) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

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

TEST(CliWriteRead, PlainAndFastFormsPutTheSameBytesIntoTheRadioAndReadTheFileBack) {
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

// ---- verify -----------------------------------------------------------------------------------

TEST(CliVerify, ExitsZeroWhenEqualAndListsWhatDiffers) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("t.txt", twenty_channel_file());
    ASSERT_EQ(b.cli({"write", file, "--no-backup"}).status, 0);

    const run_result same = b.cli({"verify", file});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");

    // The radio's channel 3 becomes another, channel 5 gains one, channel 7's record becomes
    // invalid, and the display option flips; the work bits of channel 0 mean nothing.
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
        EXPECT_EQ(differs.out, "LCD Display\n003\n005\n007\n");
    }
    EXPECT_TRUE(b.image() == image);  // verify never writes
}

// ---- changed-only -----------------------------------------------------------------------------

TEST(CliChangedOnly, WritesOnlyTheRecordsWhoseValuesDiffer) {
    bench b(fresh_radio_image(1024));
    ASSERT_EQ(b.cli({"write", b.put("t.txt", twenty_channel_file()), "--no-backup"}).status, 0);
    // Marks in the bits no decoder reads, in two records that stay as they are.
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
        EXPECT_EQ(after[mark_at(0)], '\x5C');
        EXPECT_EQ(after[mark_at(2)], '\x5C');
        EXPECT_EQ(after[0x30F], '\x33');
        EXPECT_EQ(get_record(after, 19), empty_record);
        EXPECT_EQ(b.cli({"verify", changed}).status, 0);
        // Nothing else moved: the image differs only in the three records.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != image[i];
        EXPECT_LE(differing, 3u * 8u);
        EXPECT_GE(differing, 3u);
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
    for (const radio_case& c : {radio_case{"20 channels", 1024, "", 1024},
                                radio_case{"100 channels", 2048, "", 2048},
                                radio_case{"blocks 4 and 6 silent", 2048, "blocks=0123557", 2048}}) {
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
            std::string expected = image;
            if (!c.options.empty())
                for (int block : {4, 6}) expected.replace(static_cast<std::size_t>(block * 256), 256, 256, '\xFF');
            EXPECT_EQ(read_file(b.s.path("copy.bin")), expected);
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
    const run_result r = b.cli({"restore", b.put("short.bin", std::string(1000, '\xFF'))});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("short.bin has 1000 bytes"), std::string::npos) << r.err;
    EXPECT_TRUE(b.image() == before);
}

// A writer killed before its file took its name leaves a temporary file named after its
// process; the next file made in that folder removes it once that process is gone, and keeps
// one whose writer still runs.
TEST(CliBackup, TheNextFileMadeInAFolderRemovesTheTemporaryFilesOfKilledWriters) {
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

TEST(CliBackupBeforeWrite, KeepsTheImageFromBeforeTheWriteInAPrivateFolder) {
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

TEST(CliBackupBeforeWrite, AFolderThatCannotBeWrittenStopsTheWriteBeforeAnyByte) {
    bench b(fresh_radio_image(1024));
    const std::string before = b.image();
    write_file(b.s.path("data"), "a file where the folder would go");
    const run_result r = b.cli({"write", b.put("t.txt", twenty_channel_file())});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "axt-cli: Cannot Save Radio Backup; Radio Not Written\n");
    EXPECT_TRUE(b.image() == before);
    // --no-backup is the way past it
    EXPECT_EQ(b.cli({"write", b.s.path("t.txt"), "--no-backup"}).status, 0);
    EXPECT_TRUE(b.image() != before);
}

// A cable pulled while the memory is read: a block that answered and then stopped is no
// missing block, so neither a backup file nor a Write comes of it.
TEST(CliBackupBeforeWrite, ACablePulledDuringTheBackupSavesNothingAndWritesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the radio's port; "OUT" is the image wanted
        int starts;                     // before the cable comes off
        int status;
        std::string message;
    };
    // The write opens the radio in 42 starts; each sequential read of 16 bytes takes two.
    const Case cases[] = {
        {"the backup of a write", {"write", "TABLE"}, 42 + 40, 3,
         "axt-cli: Cannot Save Radio Backup; Radio Not Written\n"},
        {"the backup command", {"backup", "-o", "OUT"}, 40, 5,
         "axt-cli: Read Operation Failed; Address 140\n"},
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
        EXPECT_EQ(r.err, c.message);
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
        {"unplugged", 1024, "unplugged", twenty_channel_rows(), 4,
         "axt-cli: The Unit is Not Responding", true},
        {"readonly", 1024, "readonly", twenty_channel_rows(), 5,
         "axt-cli: Write Operation Failed; Channel 0\n", true},
        {"cable pulled while writing", 1024, "unplug_after=300", twenty_channel_rows(), 5,
         "axt-cli: Write Operation Failed; Channel ", false},
        {"every second transaction lost", 1024, "flaky=2", twenty_channel_rows(), 4,
         "axt-cli: The Unit is Not Responding", true},
        {"beyond the capacity", 1024, "", beyond, 6,
         "axt-cli: You are attempting to program a channel that exceeds the maximum channel "
         "capacity of your radio.",
         true},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(c.size), c.options);
        const std::string before = b.image();
        const run_result r =
            b.cli({"write", b.put("t.txt", channel_file(true, false, c.rows)), "--no-backup"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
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
         "axt-cli: File Not Found or Cannot Open File\n"},
        {"illegal frequency", {"write", b.put("bad.txt", bad)}, true, 3,
         "axt-cli: Illegal Frequency; Line 5\n"},
        {"not a channel file", {"list", b.put("junk.txt", "hello\r\n")}, true, 3,
         "axt-cli: File Is Not An AXT Type File\n"},
        {"output cannot be written", {"read", "-o", b.s.path("no/such/folder/x.txt")}, true, 3,
         "axt-cli: Cannot Open File For Output\n"},
        {"missing image", {"restore", b.s.path("none.bin")}, true, 3,
         "axt-cli: cannot open radio image " + b.s.path("none.bin") +
             ": No such file or directory\n"},
        // never waited on for a writer that may not come
        {"image that is a FIFO", {"restore", fifo}, true, 3,
         "axt-cli: cannot open radio image " + fifo + ": not a regular file\n"},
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
TEST(CliProgress, OnATerminalEachChannelRedrawsTheLineBarAndPercentage) {
    bench b(fresh_radio_image(1024));
    const std::string file = b.put("t.txt", twenty_channel_file());
    const auto quote = [](const std::string& s) { return "'" + s + "'"; };
    tmux_session t(quote(bin_dir() + "/axt-cli") + " --port " + quote(b.port()) + " write " +
                       quote(file) + " --no-backup",
                   b.s.path("work"),
                   {{"AXT_TEST_CLOCK", "1"}, {"XDG_DATA_HOME", b.s.path("data")}});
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

// Starts axt-cli with the real clock, waits until the radio's image shows the record of
// channel `after` written, then sends SIGINT; the exit status as the shell sees it.
int interrupt_write_after(const bench& b, const std::string& file, int after) {
    const std::string program = bin_dir() + "/axt-cli";
    const std::string port = b.port();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_DATA_HOME", b.s.path("data").c_str(), 1);
        ::setenv("TMPDIR", b.s.path("tmp").c_str(), 1);
        ::unsetenv("AXT_TEST_CLOCK");
        if (::chdir(b.s.path("work").c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), "--port", port.c_str(), "write", file.c_str(),
                "--no-backup", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (get_record(b.image(), after)[0] == 0x00 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(CliInterrupt, CtrlCStopsAWriteAtARecordBoundaryWithStatus130) {
    bench b(fresh_radio_image(1024));
    std::vector<std::string> rows;
    for (int n = 0; n < 20; ++n) rows.push_back(row(n, "146.5200", "+00.6000", "Tone", "100.0"));
    const std::string file = b.put("t.txt", channel_file(true, false, rows));
    EXPECT_EQ(interrupt_write_after(b, file, 2), 130);
    const std::string image = b.image();
    const std::string fresh = fresh_radio_image(1024);
    int written = 0;
    for (int n = 0; n < 20; ++n) {
        const record_bytes r = get_record(image, n);
        EXPECT_TRUE(r == record_146_52 || r == get_record(fresh, n)) << "channel " << n << " half written";
        written += r == record_146_52;
    }
    EXPECT_GE(written, 3);
    EXPECT_LT(written, 20);  // it stopped, not finished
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

TEST(CliExport, TheSampleTableGivesTheGoldenCsvFileAndListCsvTheSameBytes) {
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

// Rows at the edges of the channel rules go out as CSV and come back as the same file.
TEST(CliExport, ImportGivesBackTheChannelFileByteForByte) {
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
    const run_result r = b.cli({"import", b.s.path("edge.csv"), "-o", b.s.path("back.txt")}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(b.s.path("back.txt")), file);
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
    const run_result r = b.cli({"import", csv, "-o", b.s.path("t.txt")}, false);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "axt-cli: bad.csv: Line 3, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps\n"
              "axt-cli: bad.csv: Line 4, Tone: Tone Mode TSQL-R Cannot Be Held\n"
              "axt-cli: bad.csv: Line 5, Offset: Frequency/Offset Combination Invalid\n"
              "axt-cli: bad.csv: Line 6, Location: Location 0 Also On Line 2\n"
              "axt-cli: bad.csv: Line 7, cToneFreq: Tone \"69.0\" Is Not In The Tone List\n"
              "axt-cli: bad.csv: Line 8: Row Has 2 Of The 7 Fields\n");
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
         "axt-cli: Channel 20 Lies Beyond The 20 Channels Of A 1024-Byte Image\n"},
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
        {"short.bin", std::string(1000, '\xFF'), "short.bin: 1000 Bytes, Not 1024..2048 In Steps Of 256"},
        {"long.bin", fresh_radio_image(2048) + std::string(256, '\xFF'), "long.bin: 2304 Bytes, Not 1024..2048 In Steps Of 256"},
        {"unset.bin", unset, "unset.bin: No Radio Set-Up, Byte 300 Is 00, Not A5"},
        {"bad.hex", ":0400000001020304F3\r\n:00000001FF\r\n", "bad.hex: Line 1: Bad Checksum"},
        // 29 bytes: an extended linear address of FFFF0000, then a byte at offset FFFF, whose
        // address and length together pass 4 GiB.
        {"wrap.hex", ":02000004FFFFFC\n:01FFFF000001", "wrap.hex: Line 2: Data Beyond 2048 Bytes"},
        {"overlap.hex", ":0400000001020304F2\r\n:02000200AA55FD\r\n:00000001FF\r\n",
         "overlap.hex: Line 2: Overlaps The Data Of Line 1"},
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
            EXPECT_EQ(r.err, "axt-cli: " + c.err + "\n") << args[0];
        }
    }
    EXPECT_FALSE(file_exists(b.s.path("t2.txt")));
    EXPECT_FALSE(file_exists(b.s.path("x.bin")));
}

}  // namespace
