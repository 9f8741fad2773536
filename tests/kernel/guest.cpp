// The radio link against a real Linux kernel: Debian's kernel boots in QEMU from a small
// initramfs holding the program, and the program runs over i2c-dev on the kernel's i2c-stub
// (eight 256-byte SMBus chips at 0x50..0x57: a 2 KiB radio) and over ppdev on QEMU's printer
// port, where nothing answers. The same commands on the simulated radio must leave the same
// memory, the same channel file and the same screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/eeprom_radio.h"
#include "tests/support/link_conformance.h"
#include "tests/support/main_shell.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

const std::string information_keys = "A-r i {dump} Enter {dump} A-x";
const std::string reason_keys = "A-r i {dump} Enter {dump} Enter {dump} A-x";
// After a Read the table is not saved: leaving asks, and is told to leave all the same.
const std::string read_keys = "A-r i {dump} Enter A-r r {dump} A-x y";
// Information, Write, Read, then the table saved over the file it came from.
const std::string command_keys = "A-r i {dump} Enter A-r w A-r r {dump} F2 y A-x";

// A radio as the guest's stub begins: every byte 0 but the check byte of the block.
std::string zeroed_radio() {
    std::string image(2048, '\0');
    image[0x300] = '\xA5';
    return image;
}

std::string table_file() { return channel_file(false, true, hundred_rows()); }

int run_script(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string from_hex(const std::string& hex) {
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return bytes;
}

// What the guest printed: each "@@begin NAME" .. "@@end NAME" section as bytes, each
// "@@status NAME N" as a number, each "@@note NAME TEXT" as its text, every "@@error" line.
struct guest_output {
    std::map<std::string, std::string> files;
    std::map<std::string, int> status;
    std::map<std::string, std::string> notes;
    std::vector<std::string> errors;
    bool done = false;
};

guest_output parse_serial(const std::string& log) {
    guest_output out;
    std::istringstream in(log);
    std::string line, section, hex;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto at = line.find("@@");
        if (at == std::string::npos) {
            if (!section.empty()) hex += line;
            continue;
        }
        std::istringstream words(line.substr(at + 2));
        std::string word, name;
        words >> word >> name;
        if (word == "begin") {
            section = name;
            hex.clear();
        } else if (word == "end") {
            out.files[section] = from_hex(hex);
            section.clear();
        } else if (word == "status") {
            int n = -1;
            words >> n;
            out.status[name] = n;
        } else if (word == "note") {
            std::getline(words >> std::ws, out.notes[name]);
        } else if (word == "error") {
            out.errors.push_back(line.substr(at));
        } else if (word == "done") {
            out.done = true;
        }
    }
    return out;
}

// The SMBus calls of one guest run, by direction and kind, as the kernel's trace counted them.
struct smbus_calls {
    int write_byte_data, write_block, read_byte, read_byte_data, read_block;
    bool operator==(const smbus_calls&) const = default;
};

std::ostream& operator<<(std::ostream& out, const smbus_calls& c) {
    return out << "writes: byte-data " << c.write_byte_data << ", I2C block " << c.write_block
               << "; reads: receive-byte " << c.read_byte << ", byte-data " << c.read_byte_data
               << ", I2C block " << c.read_block;
}

// What a command's transfers cost through the CH341A: the exchanges (a command out and its
// reply in), the bytes clocked on the I2C bus and the write cycles the EEPROM began.
struct ch341_costs {
    int exchanges, bus_bytes, write_cycles;
    bool operator==(const ch341_costs&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ch341_costs& c) {
    return out << c.exchanges << " exchanges, " << c.bus_bytes << " bytes on the bus, " << c.write_cycles
               << " write cycles";
}

// The guest scripts' exit status where this machine cannot run the guest.
constexpr int cannot_run_here = 77;

class Guest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string build = std::getenv("AXT_BUILD") ? std::getenv("AXT_BUILD") : ".";
        const std::string guest_dir = src_dir() + "/tests/kernel/guest";
        const std::string kernel = build + "/test-kernel";
        work = make_temp_dir();
        fetch_status = run_script("sh " + guest_dir + "/fetch-kernel " + kernel + " 2>" + work + "/fetch.log");
        fetch_log = read_file(work + "/fetch.log");
        if (fetch_status != 0) return;
        const std::string files = work + "/files";
        std::filesystem::create_directories(files);
        write_file(files + "/t.txt", table_file());
        write_file(files + "/keys-commands", command_keys);
        write_file(files + "/keys-information", information_keys);
        write_file(files + "/keys-reason", reason_keys);
        write_file(files + "/keys-read", read_keys);
        std::filesystem::copy_file(build + "/tests/kernel_conformance", files + "/kernel-conformance");
        std::filesystem::copy_file(build + "/tests/ch341_gadget", files + "/ch341-gadget");
        std::filesystem::copy_file(build + "/tests/ch341_client", files + "/ch341-client");
        std::filesystem::copy_file(guest_dir + "/ch341-rig", files + "/ch341-rig");
        write_file(files + "/fresh.bin", fresh_radio_image(2048));
        boot_status = run_script("sh " + guest_dir + "/boot " + kernel + " " + bin_dir() + " " + work);
        serial = read_file(work + "/serial.log");
        qemu_log = read_file(work + "/qemu.log");
        output = parse_serial(serial);
    }
    static void TearDownTestSuite() {
        if (!work.empty()) std::filesystem::remove_all(work);
    }
    void SetUp() override {
        if (fetch_status == cannot_run_here) GTEST_SKIP() << "the real-kernel test is skipped: " << fetch_log;
        ASSERT_EQ(fetch_status, 0) << "the test kernel could not be fetched: " << fetch_log;
        if (boot_status == cannot_run_here) GTEST_SKIP() << "QEMU cannot start here; the real-kernel test is skipped:\n" << qemu_log;
        ASSERT_EQ(boot_status, 0) << "the guest did not finish:\n" << serial << qemu_log;
        ASSERT_TRUE(output.errors.empty()) << output.errors.front();
    }
    // The screens the guest's run NAME dumped; the run must have ended by itself.
    static std::vector<screen_dump> screens_of(const std::string& name) {
        EXPECT_EQ(output.status.count(name), 1u) << name;
        EXPECT_EQ(output.status[name], 0) << name << " ended with a failure or timed out";
        return parse_dumps(output.files[name + ".dump"]);
    }

    // The SMBus calls the guest's run `run` made.
    static smbus_calls calls_of(const std::string& run) {
        const auto count = [&](const char* kind) {
            const auto it = output.status.find(run + "-" + kind);
            EXPECT_NE(it, output.status.end()) << run << " " << kind;
            return it == output.status.end() ? -1 : it->second;
        };
        return {count("smbus_write-BYTE_DATA"), count("smbus_write-I2C_BLOCK_DATA"), count("smbus_read-BYTE"),
                count("smbus_read-BYTE_DATA"), count("smbus_read-I2C_BLOCK_DATA")};
    }

    // The run NAME of the guest ended with the status; its standard error is said otherwise.
    static void expect_status(const std::string& name, int status) {
        ASSERT_EQ(output.status.count(name), 1u) << "the guest did not run " << name;
        EXPECT_EQ(output.status[name], status) << name << ": " << output.files[name + ".err"];
    }

    // The memory the guest showed as NAME is the image (compared whole, not shown: 2 KiB).
    static void expect_memory(const std::string& name, const std::string& image) {
        ASSERT_EQ(output.files.count(name), 1u) << "the guest did not show " << name;
        EXPECT_EQ(output.files[name].size(), 2048u) << name;
        EXPECT_TRUE(output.files[name] == image) << name << " is not the image";
    }

    static std::vector<std::string> ch341_paths() {
        std::istringstream words(output.notes["ch341-paths"]);
        std::vector<std::string> paths;
        for (std::string w; words >> w;) paths.push_back(w);
        return paths;
    }

    // The count WHAT of the guest's counted run, by the kernel's record of the bus or the chip.
    static int count_of(const std::string& run, const std::string& what) {
        const auto it = output.status.find(run + "-" + what);
        EXPECT_NE(it, output.status.end()) << run << " " << what;
        return it == output.status.end() ? -1 : it->second;
    }

    // The costs of the run, less the polls of a write cycle that outlasted the wait in the
    // adapter (each an exchange whose device address was not acknowledged): those depend on
    // the guest's timing.
    static ch341_costs costs_of(const std::string& run) {
        const int polls = count_of(run, "unanswered");
        return {count_of(run, "exchanges") - polls, count_of(run, "wire_bytes") - polls, count_of(run, "write_cycles")};
    }

    static inline int fetch_status = -1;
    static inline std::string fetch_log;
    static inline int boot_status = -1;
    static inline std::string work, serial, qemu_log;
    static inline guest_output output;
};

TEST_F(Guest, TheKernelsI2cStubHoldsWhatTheSimulatedRadioHolds) {
    // The same commands on the simulated radio, from the same memory.
    const std::string dir = make_temp_dir();
    write_file(dir + "/radio.bin", zeroed_radio());
    write_file(dir + "/t.txt", table_file());
    run_options o;
    o.program = main_shell::private_program_dir(dir);  // its own AXT.CFG: none
    o.program += "axt";
    o.cwd = dir;
    o.keys = command_keys;
    o.args = {"t.txt"};
    o.env = {{"AXT_LPT1", "sim:" + dir + "/radio.bin"}, {"AXT_LPT2", "none"}, {"AXT_LPT3", "none"},
             {"AXT_TEST_CLOCK", "1"}};
    const run_result host = run_program(o);
    ASSERT_EQ(host.status, 0) << host.err;
    const std::string host_image = read_file(dir + "/radio.bin");
    const std::string host_table = read_file(dir + "/t.txt");
    std::filesystem::remove_all(dir);

    const auto screens = screens_of("commands");
    ASSERT_EQ(screens.size(), host.dumps.size());
    EXPECT_TRUE(screens[0].contains("  This radio has 100 channels.  ")) << screens[0].all();
    for (std::size_t i = 0; i < screens.size(); ++i) EXPECT_EQ(screens[i].all(), host.dumps[i].all()) << i;
    const std::string& stub = output.files["stub.bin"];
    ASSERT_EQ(stub.size(), 2048u);
    EXPECT_EQ(stub, host_image);
    EXPECT_NE(stub, zeroed_radio()) << "the Write reached the stub";
    EXPECT_EQ(output.files["t.txt"], host_table);
    EXPECT_EQ(host_table, table_file()) << "the Read gave back the table written";
}

// axt-cli's fast forms and a backup over the stub, on the whole adapter and on adapters that
// lack I2C block writes or receive-byte: each leaves the memory, table and image the simulated
// radio gets, and uses what its adapter has, in the calls the kernel counts.
TEST_F(Guest, AdaptersAreUsedToTheirCapabilityAndLeaveWhatTheSimulatedRadioGets) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/radio.bin", zeroed_radio());
    write_file(dir + "/t.txt", table_file());
    const auto cli = [&](std::vector<std::string> args) {
        run_options o;
        o.program = "axt-cli";
        o.cwd = dir;
        o.args = {"--port", "sim:" + dir + "/radio.bin"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.env = {{"HOME", dir}, {"AXT_TEST_CLOCK", "1"}};
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    };
    cli({"write", "--fast", "--no-backup", "t.txt"});
    const std::string host_image = read_file(dir + "/radio.bin");
    cli({"read", "--fast", "-o", "fast.txt"});
    const std::string host_table = read_file(dir + "/fast.txt");
    std::filesystem::remove_all(dir);
    EXPECT_NE(host_image, zeroed_radio()) << "the Write reached the radio";
    EXPECT_EQ(host_table, table_file());

    for (const std::string adapter : {"whole", "no-block-writes", "no-receive-byte"}) {
        SCOPED_TRACE(adapter);
        for (const char* run : {"-write", "-read", "-backup"}) EXPECT_EQ(output.status[adapter + run], 0) << run;
        // Compared whole, not shown: the images are 2 KiB each.
        EXPECT_TRUE(output.files[adapter + "-write.bin"] == host_image) << "the Write";
        EXPECT_TRUE(output.files[adapter + ".txt"] == host_table) << "the Read";
        EXPECT_TRUE(output.files[adapter + "-backup.bin"] == host_image) << "the backup";
    }

    // Finding the radio: the information block in one block read, then a probe of each of the
    // five channel blocks. A fast Write: 51 pages of 16 bytes (the information block's, and
    // two records a page), each one write and one receive-byte that polls for the end of its
    // write cycle (the stub's is over at once); the information block's page, the first
    // written, read before and after alone, then each block's run of ten pages in one read of
    // 160 bytes, which the adapter moves in pieces of 32. A fast Read: the records in pieces of 32 bytes,
    // five to a block of twenty. A backup: the 2 KiB in pieces of 32 bytes.
    constexpr int probes = 5, pages = 1 + 100 / 2, run_reads = 5 * 160 / 32, read_pieces = 100 * 8 / 32,
                  image_pieces = 2048 / 32;
    const smbus_calls whole_write = calls_of("whole-write"), whole_read = calls_of("whole-read");
    EXPECT_EQ(whole_write, (smbus_calls{0, pages, probes + pages, 0, 1 + 2 + run_reads}));
    EXPECT_EQ(whole_read, (smbus_calls{0, 0, probes, 0, 1 + read_pieces}));
    EXPECT_EQ(calls_of("whole-backup"), (smbus_calls{0, 0, 0, 0, image_pieces}));

    // Without block writes the Write goes byte by byte, each byte read back; reads are as fast.
    constexpr int bytes = 16 + 100 * 8;
    EXPECT_EQ(calls_of("no-block-writes-write"), (smbus_calls{bytes, 0, probes, bytes, 1}));
    EXPECT_EQ(calls_of("no-block-writes-read"), whole_read);
    EXPECT_EQ(calls_of("no-block-writes-backup"), calls_of("whole-backup"));

    // Without receive-byte each probe is a byte-data read; all else is as on the whole adapter.
    const auto probing_by_byte_data = [](smbus_calls c) {
        c.read_byte_data += c.read_byte;
        c.read_byte = 0;
        return c;
    };
    EXPECT_EQ(calls_of("no-receive-byte-write"), probing_by_byte_data(whole_write));
    EXPECT_EQ(calls_of("no-receive-byte-read"), probing_by_byte_data(whole_read));
    EXPECT_EQ(calls_of("no-receive-byte-backup"), calls_of("whole-backup"));
}

// A fast Write of 100 channels with the backup it takes first: no more data-carrying writes
// than the 51 pages it needs and one to spare, and the calls counted in all, so that a change
// that undoes the pages shows here.
TEST_F(Guest, AFastWriteWithItsBackupTakesOneWriteAPage) {
    const smbus_calls c = calls_of("whole-write-backup");
    EXPECT_EQ(output.status["whole-write-backup"], 0);
    EXPECT_TRUE(output.files["whole-write-backup.bin"] == output.files["whole-write.bin"]) << "the same Write";
    EXPECT_LE(c.write_byte_data + c.write_block, 52) << c;
    EXPECT_EQ(c.read_byte, 5 + 51) << "the probes, and one poll a page: " << c;
    EXPECT_EQ(c.write_byte_data + c.write_block + c.read_byte + c.read_byte_data + c.read_block, 199) << c;
}

TEST_F(Guest, CapacityComesFromTheChipsThatAnswer) {
    const auto screens = screens_of("blocks-3-and-5");
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens[0].contains("  This radio has 40 channels.  ")) << screens[0].all();
}

TEST_F(Guest, TheKernelsRefusalsAreNamed) {
    const std::string bus = std::to_string(output.status["stub-bus"]);
    const std::string stub = "/dev/i2c-" + bus;
    const std::pair<std::string, std::string> cases[] = {
        {"not-an-adapter", "cannot use /dev/null: not an I2C adapter"},
        {"no-adapter", "cannot open /dev/i2c-9: no such device (load module i2c-dev)"},
        {"permission-denied", "cannot open " + stub + ": permission denied (i2c group or udev rule)"},
        {"held-by-at24", "cannot use " + stub + ": driver at24 holds 0x52 (unbind " + bus + "-0052)"}};
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const auto screens = screens_of(name);
        ASSERT_EQ(screens.size(), 3u);
        EXPECT_TRUE(screens[0].contains("Printer Port LPT1 Is Not Available")) << screens[0].all();
        EXPECT_TRUE(screens[1].contains(reason)) << screens[1].all();
    }
}

// Each refusal's remedy, taken as the reason words it, lets the radio answer.
TEST_F(Guest, TheRemediesTheReasonsNameWork) {
    const auto unbound = screens_of("unbound");
    ASSERT_FALSE(unbound.empty());
    EXPECT_TRUE(unbound[0].contains("  This radio has 100 channels.  ")) << unbound[0].all();

    // The user in the group the device belongs to reads the table the Write left.
    const auto member = screens_of("in-the-i2c-group");
    ASSERT_EQ(member.size(), 2u);
    EXPECT_TRUE(member[0].contains("  This radio has 100 channels.  ")) << member[0].all();
    EXPECT_FALSE(member[1].contains("Failed")) << member[1].all();
    for (const char* frequency : {"146.5200", "145.6125"}) EXPECT_TRUE(member[1].contains(frequency)) << member[1].all();
}

TEST_F(Guest, APrinterPortWithNothingOnItIsNotResponding) {
    const auto screens = screens_of("parport");
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(screens[0].contains("The Unit is Not Responding")) << screens[0].all();
    EXPECT_FALSE(screens[1].contains("INFORMATION")) << "the command has ended";
}

// The conformance table's transfer cases, which the simulated radio passes in the normal
// tests, on i2c-dev and the kernel's stub; the stub has no way to stop answering while open.
TEST_F(Guest, EveryTransferCaseHoldsOnI2cDev) {
    for (const conformance_case& c : conformance_cases) {
        const std::string name = std::string("conformance-i2c-") + c.name;
        SCOPED_TRACE(name);
        ASSERT_EQ(output.status.count(name), 1u) << "the guest did not run the case";
        const int expected = std::string(c.name) == "stops-answering" ? 77 : 0;
        EXPECT_EQ(output.status[name], expected) << output.notes[name];
    }
}

// ppdev on QEMU's printer port: opened and claimed, refused to a second holder while held,
// its data register read back, and free again once released.
TEST_F(Guest, PpdevIsOpenedClaimedHeldAndReleased) {
    for (const char* step : {"ppdev-open", "ppdev-held", "ppdev-lines", "ppdev-release"}) {
        ASSERT_EQ(output.status.count(step), 1u) << step;
        EXPECT_EQ(output.status[step], 0) << step << ": " << output.notes[step];
    }
}

// The tests' own CH341A on the kernel's USB stack, seen through libusb with packets of the
// test's own: the rig answers as the chip before the program is judged by it.
TEST_F(Guest, TheCh341RigAnswersAsTheChipDoes) {
    for (const char* step : {"open", "version", "endpoints", "page-write", "busy-in-write-cycle",
                             "ready-after-write-cycle", "wraps-within-page"}) {
        const std::string name = std::string("ch341-rig-") + step;
        ASSERT_EQ(output.status.count(name), 1u) << name;
        EXPECT_EQ(output.status[name], 0) << name << ": " << output.notes[name];
    }
}

// What a Write of the table puts into a factory-fresh radio, as axt-cli's image gives it.
const std::string& written_fresh_radio() {
    static const std::string image = [] {
        const std::string dir = make_temp_dir();
        write_file(dir + "/t.txt", table_file());
        write_file(dir + "/fresh.bin", fresh_radio_image(2048));
        run_options o;
        o.program = "axt-cli";
        o.cwd = dir;
        o.args = {"image", "t.txt", "-o", "written.bin", "--from", "fresh.bin"};
        const run_result r = run_program(o);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string written = read_file(dir + "/written.bin");
        std::filesystem::remove_all(dir);
        return written;
    }();
    return image;
}

TEST_F(Guest, Ch341IsTheOneAdapterAttachedOrNamedByItsPath) {
    expect_status("none-attached", 4);
    EXPECT_NE(output.files["none-attached.err"].find("no CH341 adapter in I2C mode (USB 1a86:5512) is attached"),
              std::string::npos)
        << output.files["none-attached.err"];
    const auto paths = ch341_paths();
    ASSERT_EQ(paths, (std::vector<std::string>{"1-1", "2-1"})) << "one adapter on each controller's bus";
    expect_status("two-attached", 2);
    for (const auto& path : paths)
        EXPECT_NE(output.files["two-attached.err"].find("ch341:" + path), std::string::npos)
            << output.files["two-attached.err"];
}

// The conformance table's transfer cases on the CH341A, as on i2c-dev and the simulated radio;
// the cable comes off by the adapter's controller being unbound.
TEST_F(Guest, EveryTransferCaseHoldsOnTheCh341) {
    for (const conformance_case& c : conformance_cases) {
        const std::string name = std::string("conformance-ch341-") + c.name;
        SCOPED_TRACE(name);
        ASSERT_EQ(output.status.count(name), 1u) << "the guest did not run the case";
        EXPECT_EQ(output.status[name], 0) << output.notes[name];
    }
}

// Every radio command on two adapters at once, each one's radio compared with what image
// gives, or with the image it was given back.
TEST_F(Guest, RadioCommandsOnTwoCh341AdaptersAtOnceLeaveWhatImageGives) {
    const std::string fresh = fresh_radio_image(2048);
    for (const char* adapter : {"0", "1"}) {
        SCOPED_TRACE(adapter);
        const auto run = [&](const char* name) { return std::string(name) + "-" + adapter; };
        for (const char* name : {"info", "write", "verify", "read", "backup", "restore"}) expect_status(run(name), 0);
        EXPECT_NE(output.files[run("info") + ".out"].find("This radio has 100 channels."), std::string::npos);
        expect_memory(run("write") + ".bin", written_fresh_radio());
        EXPECT_EQ(output.files[run("read") + ".txt"], table_file()) << "the Read gave back the table written";
        expect_memory(run("backup") + ".bin", written_fresh_radio());
        expect_memory(run("restore") + ".bin", fresh);
        expect_memory(run("program") + ".bin", written_fresh_radio());
    }
    expect_status("program", 0);
    expect_status("speed-400", 0);
    EXPECT_EQ(count_of("speed-400", "speed"), 2) << "the chip's 400 kHz";
}

// The cable pulled during a fast Write: the command fails naming the channel and the adapter
// and prints the restore command of its backup, which puts the radio back once it is
// plugged in again.
TEST_F(Guest, APulledCh341CableFailsTheWriteAndItsRestoreCommandPutsTheRadioBack) {
    expect_status("pulled", 5);
    const std::string& said = output.files["pulled.err"];
    EXPECT_NE(said.find("Write Operation Failed; Channel "), std::string::npos) << said;
    EXPECT_NE(said.find("ch341:1-1 (/dev/bus/usb/001/"), std::string::npos) << "the adapter named: " << said;
    EXPECT_NE(said.find("USB transfer failed: the adapter was disconnected"), std::string::npos) << said;
    EXPECT_NE(output.files["pulled.bin"], fresh_radio_image(2048)) << "the Write had begun";
    EXPECT_NE(output.files["pulled.bin"], written_fresh_radio()) << "the Write had not ended";
    const std::string restore = output.notes["pulled-restore"];
    EXPECT_EQ(restore.rfind("axt-cli --port ch341:1-1 restore ", 0), 0u) << said;
    expect_status("pulled-restore", 0);
    expect_memory("pulled-restore.bin", fresh_radio_image(2048));
}

TEST_F(Guest, APlainUserWithoutAccessToTheCh341IsToldTheNodeAndNothingIsWritten) {
    expect_status("plain-user", 4);
    const std::string& said = output.files["plain-user.err"];
    const std::string node = output.notes["plain-user-node"];
    ASSERT_EQ(node.rfind("/dev/bus/usb/001/", 0), 0u) << node;
    EXPECT_NE(said.find("cannot open " + node + ": permission denied ("), std::string::npos) << said;
    EXPECT_NE(said.find("udev rule"), std::string::npos) << "the remedy named: " << said;
    expect_memory("plain-user.bin", fresh_radio_image(2048));
}

// What the transfers of a fast Write and a Write with their backups on factory-fresh radios, a
// fast Read and a backup cost through the CH341A (the runs of the test above), from the kernel's
// record of each adapter's bus and the chip's counts, so that a change that adds exchanges or
// bus bytes shows here.
TEST_F(Guest, Ch341TransfersCostWhatTheirCommandsNeed) {
    // Opening the port sets the bus speed: one exchange, nothing on the bus. A read puts the
    // device address, the word, the device address again and the bytes on the bus; a probe the
    // address and one byte; a write the address, the word and the bytes, then, its write
    // cycle waited out in the adapter, the address once more as a poll, all in one exchange.
    constexpr int read_bytes = 3, probe_bytes = 2, write_bytes = 3;
    // Finding the radio: the information block in one read, a probe of each channel block.
    constexpr int find = 1 + 5, find_bytes = read_bytes + 16 + 5 * probe_bytes;
    // A backup: each 256-byte device in one read.
    constexpr int backup = 8, backup_bytes = 8 * (read_bytes + 256);
    // A fast Write: 51 pages of 16 bytes, the information block's page read back alone before
    // and after, then each block's run of ten pages in one read of 160 bytes; a fast Read: the
    // records in the same five reads.
    constexpr int pages = 51, runs = 5, run_bytes = runs * (read_bytes + 160);
    constexpr int page_bytes = pages * (write_bytes + 16) + 2 * (read_bytes + 16);
    EXPECT_EQ(costs_of("count-write-fast"), (ch341_costs{1 + find + backup + pages + 2 + runs,
                                                         find_bytes + backup_bytes + page_bytes + run_bytes, pages}));
    EXPECT_EQ(costs_of("count-read-fast"), (ch341_costs{1 + find + runs, find_bytes + run_bytes, 0}));
    EXPECT_EQ(costs_of("count-backup"), (ch341_costs{1 + backup, backup_bytes, 0}));
    // A Write: the information block read byte by byte, then every byte written alone and read
    // back alone, each its own write cycle.
    constexpr int bytes = 16 + 100 * 8, byte_read = read_bytes + 1;
    EXPECT_EQ(costs_of("count-write"),
              (ch341_costs{1 + 5 + backup + 16 + 2 * bytes,
                           5 * probe_bytes + backup_bytes + 16 * byte_read + bytes * (write_bytes + 1 + byte_read), bytes}));

    for (const std::string run : {"count-write-fast", "count-read-fast", "count-backup", "count-write"}) {
        SCOPED_TRACE(run);
        // What went over USB, as the kernel recorded it, is what the chip took and gave back.
        EXPECT_EQ(count_of(run, "out-bytes"), count_of(run, "packet_bytes"));
        EXPECT_EQ(count_of(run, "in-bytes"), count_of(run, "answer_bytes"));
        EXPECT_EQ(count_of(run, "unknown"), 0) << "a packet the chip does not carry out";
        EXPECT_EQ(count_of(run, "speed"), 1) << "100 kHz unless the port says otherwise";
    }
}

}  // namespace
