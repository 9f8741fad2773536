// The radio link over an I2C adapter, against a fake at the ioctl boundary: the kernel
// in QEMU offers only an SMBus adapter, so the plain I2C path (I2C_RDWR) and the opening
// errors a test machine cannot produce are served here by a 24Cxx model. This program's
// ioctl() answers for the one fake device file and hands every other call to the kernel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "axt/axt.h"
#include "axt/backup.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "platform/kit/kit.h"
#include "platform/link/link.h"
#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/os/unique_fd.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/eeprom_screen.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// Drives axt's block, piece and whole-table calls against a 24Cxx kept in memory, and checks both
// the bytes stored and the messages that carried them. The replaced ioctl recognises the fixture's
// device file and passes requests to one of two servers, which share an address counter, a
// write-cycle deadline and a log. Time is virtual, so waits can be compared exactly. A test sets
// the adapter's faults first, then calls connect, which opens the port and empties the logs, and
// only then makes the calls it counts.
constexpr unsigned write_cycle_us = 5000;
// Must stay a power of two, since write_page uses page_bytes - 1 as a mask.
constexpr int page_bytes = 16;

// One I2C message as the adapter saw it.
struct seen_message {
    std::uint16_t device;
    bool read;
    // Stays empty for a message the adapter refused.
    std::vector<std::uint8_t> bytes;  // written bytes, or the bytes read
};

// A 24C16 on an adapter: eight devices 0x50..0x57 of 256 bytes, one address counter, a write
// cycle during which nothing acknowledges, blocks that may not answer at all.
struct fake_adapter {
    // The device and inode numbers of the fixture's file, by which is_fake knows a descriptor.
    dev_t dev = 0;
    ino_t ino = 0;
    unsigned long funcs = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
    std::set<int> held_by_driver;   // I2C_SLAVE answers EBUSY for these
    std::string image;              // the memory, 2048 bytes
    unsigned answering = 0xFF;      // bit b: block b answers
    bool stores = true;             // false: writes acknowledged, nothing stored
    bool never_ready = false;       // a write cycle never ends
    int max_read = 0;               // a read message longer than this is refused; 0: any
    // Eleven bits: the block number above the word address. Successive reads move it on, and it is
    // shared by all eight devices.
    std::uint16_t counter = 0;
    // A time on the monotonic clock; until then no block answers, whichever one was written.
    std::uint64_t busy_until = 0;
    // With no address chosen, -1 becomes 0xFFFF as a device number, which answers refuses.
    int slave = -1;
    // Refused transfers are logged too, up to the message that failed. Those turned away for
    // having over two messages are not.
    std::vector<std::vector<seen_message>> transfers;  // one entry per I2C_RDWR
    std::vector<int> smbus_sizes;                      // one entry per I2C_SMBUS
};

// Points into the running test's fixture and is null between tests, when every ioctl goes to the
// kernel.
fake_adapter* fake = nullptr;

bool answers(std::uint16_t device) {
    // Comes first, so that the shift below stays within 0 to 7.
    if (device < 0x50 || device > 0x57) return false;
    if ((fake->answering & (1u << (device - 0x50))) == 0) return false;
    return monotonic_now_us() >= fake->busy_until;
}

std::uint8_t read_next(std::uint16_t device_block) {
    (void)device_block;
    const auto value = static_cast<std::uint8_t>(fake->image[fake->counter]);
    // Runs on from one block into the next, 0x3FF to 0x400, and from 0x7FF back to 0. The block is
    // already in the counter, so the device argument is not needed.
    fake->counter = static_cast<std::uint16_t>((fake->counter + 1) & 0x7FF);
    return value;
}

void set_counter(std::uint16_t device, std::uint8_t word) {
    // Device 0x53 with word 0x05 gives 0x305.
    fake->counter = static_cast<std::uint16_t>(((device & 7) << 8) | word);
}

// Bytes after the word address go into one page, rolling over at its end.
void write_page(const std::uint8_t* bytes, int len) {
    // For a start at 0x7C8 the page is 0x7C0 to 0x7CF; a ninth byte would land on 0x7C0, not on
    // 0x7D0.
    const std::uint16_t page = static_cast<std::uint16_t>(fake->counter & ~(page_bytes - 1));
    std::uint16_t at = fake->counter;
    for (int i = 0; i < len; ++i) {
        if (fake->stores) fake->image[at] = static_cast<char>(bytes[i]);
        at = static_cast<std::uint16_t>(page | ((at + 1) & (page_bytes - 1)));
    }
    // The cycle starts even when nothing is stored, so such a write looks normal until it is read
    // back. The largest time value is never reached, which keeps the chip busy for good.
    if (len > 0) fake->busy_until = fake->never_ready ? UINT64_MAX : monotonic_now_us() + write_cycle_us;
}

// Follows the ioctl convention, so callers see a failure just as the kernel would report it.
int fail(int error) {
    errno = error;
    return -1;
}

int serve_rdwr(i2c_rdwr_ioctl_data* data) {
    // The MCP2221 driver refuses more than two messages; so does this adapter.
    if (data->nmsgs > 2) return fail(EOPNOTSUPP);
    std::vector<seen_message> seen;
    for (unsigned m = 0; m < data->nmsgs; ++m) {
        const i2c_msg& msg = data->msgs[m];
        const bool read = (msg.flags & I2C_M_RD) != 0;
        // Logged before the checks, so a refused message still leaves its trace.
        seen.push_back({msg.addr, read, {}});
        // Tested only when the read message is reached: the address message before it has already
        // moved the counter.
        if (read && fake->max_read > 0 && msg.len > fake->max_read) {
            fake->transfers.push_back(seen);
            return fail(EOPNOTSUPP);  // as the kernel refuses what the adapter's quirks forbid
        }
        // A busy or absent chip refuses the address message, so a failed read is logged with one
        // message instead of two. The write test counts its refusals by that.
        if (!answers(msg.addr)) {
            fake->transfers.push_back(seen);
            return fail(ENXIO);
        }
        if (read) {
            for (int i = 0; i < msg.len; ++i) msg.buf[i] = read_next(msg.addr);
            seen.back().bytes.assign(msg.buf, msg.buf + msg.len);
        } else {
            seen.back().bytes.assign(msg.buf, msg.buf + msg.len);
            // The first byte written is the word address. A message of that byte alone only moves
            // the counter and starts no write cycle, which is how a read chooses its place.
            if (msg.len > 0) set_counter(msg.addr, msg.buf[0]);
            if (msg.len > 1) write_page(msg.buf + 1, msg.len - 1);
        }
    }
    fake->transfers.push_back(seen);
    return static_cast<int>(data->nmsgs);
}

int serve_smbus(i2c_smbus_ioctl_data* call) {
    fake->smbus_sizes.push_back(static_cast<int>(call->size));
    // SMBus calls carry no device address; it comes from the last I2C_SLAVE request.
    const auto device = static_cast<std::uint16_t>(fake->slave);
    if (!answers(device)) return fail(ENXIO);
    const bool read = call->read_write == I2C_SMBUS_READ;
    switch (call->size) {
    case I2C_SMBUS_BYTE:
        if (!read) return fail(EOPNOTSUPP);
        // Has no word address, so it reads wherever the counter stands.
        call->data->byte = read_next(device);
        return 0;
    case I2C_SMBUS_BYTE_DATA:
        set_counter(device, call->command);
        if (read) call->data->byte = read_next(device);
        else write_page(&call->data->byte, 1);
        return 0;
    case I2C_SMBUS_I2C_BLOCK_DATA: {
        set_counter(device, call->command);
        // In an SMBus block the first byte is the length and the data starts at index 1.
        const int len = call->data->block[0];
        if (read) for (int i = 1; i <= len; ++i) call->data->block[i] = read_next(device);
        else write_page(call->data->block + 1, len);
        return 0;
    }
    default:
        return fail(EOPNOTSUPP);
    }
}

bool is_fake(int fd) {
    struct stat st{};
    // Compares the file itself, not the descriptor number, so any descriptor opened on it is
    // recognised.
    return fake != nullptr && ::fstat(fd, &st) == 0 && st.st_dev == fake->dev && st.st_ino == fake->ino;
}

}  // namespace

// Every ioctl of this program comes here, the SMBus helpers' included.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list args;
    va_start(args, request);
    // Reads one pointer-sized argument for every request, whatever its real type, and hands it on
    // unchanged.
    void* arg = va_arg(args, void*);
    va_end(args);
    // Goes through syscall because a call to ioctl here would come back to this same function.
    if (!is_fake(fd)) return static_cast<int>(::syscall(SYS_ioctl, fd, request, arg));
    switch (request) {
    case I2C_FUNCS:
        *static_cast<unsigned long*>(arg) = fake->funcs;
        return 0;
    case I2C_SLAVE: {
        // This request passes the address as a number in the pointer argument, so it must not be
        // dereferenced.
        const int device = static_cast<int>(reinterpret_cast<std::uintptr_t>(arg));
        if (fake->held_by_driver.contains(device)) return fail(EBUSY);
        fake->slave = device;
        return 0;
    }
    case I2C_RDWR: return serve_rdwr(static_cast<i2c_rdwr_ioctl_data*>(arg));
    case I2C_SMBUS: return serve_smbus(static_cast<i2c_smbus_ioctl_data*>(arg));
    default: return fail(ENOTTY);
    }
}

namespace {

void fill_table() {
    axt::new_channel_list();
    const auto rows = hundred_rows();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const std::string& row = rows[n];
        // The extra byte carries the terminator; each text with it must fit its row.
        std::memcpy(axt::channel_list[static_cast<std::size_t>(n)].data(), row.c_str(), row.size() + 1);
    }
    axt::is_saved = 1;
}

class I2cLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set once for the suite: the waits pass at once, and elapsed times come out exact.
        monotonic_use_virtual(true);
        start_inprocess_screen();
    }
    void SetUp() override {
        dir_ = make_temp_dir();
        device_ = dir_ + "/i2c-fake";
        // An ordinary empty file is enough, because open, flock and fstat work on it and only
        // ioctl is replaced.
        write_file(device_, "");
        struct stat st{};
        ASSERT_EQ(::stat(device_.c_str(), &st), 0);
        adapter_.dev = st.st_dev;
        adapter_.ino = st.st_ino;
        adapter_.image = fresh_radio_image(2048);
        fake = &adapter_;
        axt::printer_port = 1;
        axt::delay_time = 1;
        take_new_dumps();
    }
    void TearDown() override {
        // Released while the fake is still in place, so requests made on closing do not reach the
        // kernel. The pointer is cleared next, before the fixture it points into goes away.
        axt::release_port();
        fake = nullptr;
        use_own_port(1);
        std::filesystem::remove_all(dir_);
    }
    // Opens LPT1 on the fake (or on spec) as a command does; false when it is missing.
    bool connect(const std::string& spec = "") {
        use_port(1, spec.empty() ? "i2c:" + device_ : spec);
        axt::set_port();
        // Opening may send requests of its own; clearing here lets the tests count only what
        // follows.
        adapter_.transfers.clear();
        adapter_.smbus_sizes.clear();
        return axt::port != 0;
    }
    std::uint8_t at(int address) const {
        return static_cast<std::uint8_t>(adapter_.image.at(static_cast<std::size_t>(address)));
    }

    std::string dir_, device_;
    fake_adapter adapter_;
};

TEST_F(I2cLink, AReadIsOneTwoMessageTransferPerByteAtTheBlocksDevice) {
    // Seven is odd, so the 256 addresses of a block hold different values and a read one place off
    // shows. The device checks below tell the blocks apart.
    for (int i = 0; i < 2048; ++i) adapter_.image[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 3);
    struct Case {
        std::uint16_t addr;
        int len;
        std::uint16_t device;
    };
    // The last case crosses a block: 0x0FF is word 0xFF at device 0x50, and 0x100 is word 0 at
    // 0x51. The device given is that of the first byte only.
    for (const Case c : {Case{0x300, 16, 0x53}, Case{0x7C8, 8, 0x57}, Case{0x0FE, 4, 0x50}}) {
        SCOPED_TRACE(c.addr);
        ASSERT_TRUE(connect());
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(c.len));
        ASSERT_EQ(axt::block_read(buf.data(), c.addr, c.len), 1);
        ASSERT_EQ(adapter_.transfers.size(), static_cast<std::size_t>(c.len)) << "no wake-up, no retry";
        for (int i = 0; i < c.len; ++i) {
            const int a = c.addr + i;
            const auto& t = adapter_.transfers[static_cast<std::size_t>(i)];
            EXPECT_EQ(buf[static_cast<std::size_t>(i)], at(a));
            ASSERT_EQ(t.size(), 2u);
            const auto device = static_cast<std::uint16_t>(0x50 | ((a >> 8) & 7));
            EXPECT_EQ(t[0].device, device);
            EXPECT_FALSE(t[0].read);
            EXPECT_EQ(t[0].bytes, std::vector<std::uint8_t>{static_cast<std::uint8_t>(a & 0xFF)});
            EXPECT_EQ(t[1].device, device);
            EXPECT_TRUE(t[1].read);
            EXPECT_EQ(t[1].bytes.size(), 1u);
        }
        EXPECT_EQ(adapter_.transfers.front()[0].device, c.device);
    }
}

TEST_F(I2cLink, AByteWriteIsOneMessageThenReadBackEachMillisecond) {
    ASSERT_TRUE(connect());
    const std::uint8_t data[3] = {0x81, 0x46, 0x52};
    const std::uint64_t before = monotonic_now_us();
    ASSERT_EQ(axt::block_write(data, 0x7C8, 3), 1);
    const std::uint64_t waited = monotonic_now_us() - before;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(0x7C8 + i), data[i]);
    // Per byte: the write, reads refused through the write cycle, then the read that answers.
    std::size_t t = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_LT(t, adapter_.transfers.size());
        const auto& w = adapter_.transfers[t++];
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].device, 0x57);
        EXPECT_EQ(w[0].bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(0xC8 + i), data[i]}));
        int refused = 0;
        // One message means the chip refused the address; the read that answers has two and ends
        // the loop.
        while (t < adapter_.transfers.size() && adapter_.transfers[t].size() == 1) {
            ++refused;
            ++t;
        }
        // With a write at 0 and a cycle of 5000 us, the reads at 1, 2, 3 and 4 ms are refused and
        // the one at 5 ms answers, which makes four.
        EXPECT_EQ(refused, static_cast<int>(write_cycle_us / 1000) - 1);
        ASSERT_LT(t, adapter_.transfers.size());
        EXPECT_EQ(adapter_.transfers[t++][1].bytes, std::vector<std::uint8_t>{data[i]});
    }
    // Nothing may follow the last read-back.
    EXPECT_EQ(t, adapter_.transfers.size());
    EXPECT_EQ(waited, 3u * write_cycle_us) << "no fixed 10 ms wait on an adapter";
}

TEST_F(I2cLink, AWriteThatNeverReadsBackEqualFails) {
    struct Case {
        const char* name;
        bool stores, never_ready;
        std::uint64_t waited_us;
    };
    // The first case waits only 5 ms, because the first read that answers shows the old byte and
    // settles the matter. The busy case must stay last: it leaves busy_until at its largest value,
    // and connect does not reset that.
    for (const Case c : {Case{"stores nothing", false, false, write_cycle_us},
                         Case{"busy for ever", true, true, 25000}}) {
        SCOPED_TRACE(c.name);
        adapter_.stores = c.stores;
        adapter_.never_ready = c.never_ready;
        ASSERT_TRUE(connect());
        // The complement differs from the stored byte in every bit, so an unwritten cell cannot
        // read back as equal.
        const std::uint8_t data[2] = {static_cast<std::uint8_t>(~at(0x338)), 0x11};
        const std::uint64_t before = monotonic_now_us();
        EXPECT_EQ(axt::block_write(data, 0x338, 2), 0);
        EXPECT_EQ(monotonic_now_us() - before, c.waited_us) << "polled for at most 25 ms";
        EXPECT_TRUE(std::none_of(adapter_.transfers.begin(), adapter_.transfers.end(),
                                 [](const auto& t) { return t[0].bytes.size() == 2 && t[0].bytes[0] == 0x39; }))
            << "the second byte is never written";
    }
}

TEST_F(I2cLink, CapacityComesFromTheBlocksThatAnswer) {
    struct Case {
        unsigned answering;  // bit b: block b
        unsigned long funcs;
        int capacity;
    };
    constexpr unsigned long smbus_only = 0x0c7f0000;  // an SMBus host without plain I2C
    // 0x28 has bits 3 and 5 set, so devices 0x53 and 0x55 answer and 40 is expected. 0x98 has bits
    // 3, 4 and 7 and gives 60, though the answering blocks are not adjacent.
    const Case cases[] = {{0xFF, I2C_FUNC_I2C, 100}, {0x28, I2C_FUNC_I2C, 40}, {0x08, I2C_FUNC_I2C, 20},
                          {0xFF, smbus_only, 100},   {0x28, smbus_only, 40},   {0x98, smbus_only, 60}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.answering << " " << c.funcs);
        adapter_.answering = c.answering;
        adapter_.funcs = c.funcs;
        ASSERT_TRUE(connect());
        // Cleared so that the capacity of the case before cannot pass for this one.
        axt::max_channel = 0;
        ASSERT_EQ(axt::parse_info_block(), 1);
        EXPECT_EQ(axt::max_channel, c.capacity);
        EXPECT_EQ(adapter_.transfers.empty(), c.funcs == smbus_only) << "SMBus calls only where no I2C";
        EXPECT_EQ(adapter_.smbus_sizes.empty(), c.funcs != smbus_only);
    }
    EXPECT_EQ(new_screens_text().find("Not Responding"), std::string::npos);
}

// Write and Read of a whole table over the adapter leave the same memory and the same table
// as over the simulated radio's bus lines.
TEST_F(I2cLink, WriteAndReadMatchTheSimulatedRadio) {
    const std::string sim_path = dir_ + "/radio.bin";
    // Starts from the same image as the adapter, so a difference at the end can only come from the
    // writes.
    write_file(sim_path, fresh_radio_image(2048));
    fill_table();
    axt::lcd_display = 2;
    axt::write_protect = 1;

    ASSERT_TRUE(connect());
    axt::write_all();
    axt::release_port();
    use_simulated_radio(sim_path);
    axt::write_all();
    axt::release_port();
    EXPECT_EQ(new_screens_text().find("Failed"), std::string::npos);
    EXPECT_EQ(adapter_.image, read_file(sim_path));
    // Two images left equally unwritten would also match; this shows that the table reached its
    // last channel.
    EXPECT_NE(get_record(adapter_.image, 99)[0], 0) << "the last channel holds a record";

    use_simulated_radio(sim_path);
    axt::new_channel_list();
    axt::read_all();
    const auto from_sim = axt::channel_list;
    ASSERT_TRUE(connect());
    // Emptied again, or the rows read from the simulated radio would still be there to match.
    axt::new_channel_list();
    axt::is_saved = 1;
    axt::read_all();
    EXPECT_EQ(axt::channel_list, from_sim);
    // Compares with the source rows as well, since both reads could be wrong in the same way.
    EXPECT_EQ(std::string(axt::channel_list[99].data()), hundred_rows()[99]);
    for (const auto& t : adapter_.transfers) EXPECT_LE(t.size(), 2u);
}

TEST_F(I2cLink, APieceMovesInOneTransfer) {
    ASSERT_TRUE(connect());
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes from 0x4C8 end at 0x4CF, the last byte of a page, so nothing rolls over.
    ASSERT_EQ(axt::piece_write(data, 0x4C8, 8), 1);
    // The write and at least one read-back; how many polls were refused does not matter here.
    ASSERT_GE(adapter_.transfers.size(), 2u);
    EXPECT_EQ(adapter_.transfers[0].size(), 1u);
    EXPECT_EQ(adapter_.transfers[0][0].bytes.size(), 9u) << "word address and eight bytes";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(at(0x4C8 + i), data[i]);
    adapter_.transfers.clear();
    std::uint8_t back[8] = {};
    ASSERT_EQ(axt::piece_read(back, 0x4C8, 8), 1);
    ASSERT_EQ(adapter_.transfers.size(), 1u);
    EXPECT_EQ(adapter_.transfers[0][1].bytes.size(), 8u);
    EXPECT_TRUE(std::equal(back, back + 8, data));
}

// Over plain I2C a backup reads each block in one transfer; an adapter whose driver refuses
// reads that long is read in SMBus-sized pieces from then on.
TEST_F(I2cLink, PlainI2cReadsAWholeBlockOrThePiecesTheAdapterTakes) {
    for (int i = 0; i < 2048; ++i) adapter_.image[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 3);
    struct Case {
        int max_read;
        int piece_after;
        std::size_t transfers;
    };
    // 2048 bytes take 8 reads of 256. With a limit of 32 there is one refused long read and then
    // 64 short ones, 65 in all.
    for (const Case c : {Case{0, 256, 8}, Case{32, 32, 1 + 2048 / 32}}) {
        SCOPED_TRACE(c.max_read);
        adapter_.max_read = c.max_read;
        ASSERT_TRUE(connect());
        // Still 256 under the limit of 32: the refusal is only learnt from the first long read.
        EXPECT_EQ(axt::largest_read_piece(), 256);
        const axt::radio_memory memory = axt::read_radio_memory();
        EXPECT_EQ(memory.failed_at, -1);
        // The cast matters where char is signed: a byte such as 0x90 would otherwise compare as
        // negative.
        EXPECT_TRUE(std::equal(memory.bytes.begin(), memory.bytes.end(), adapter_.image.begin(), adapter_.image.end(),
                               [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
        EXPECT_EQ(adapter_.transfers.size(), c.transfers);
        EXPECT_EQ(axt::largest_read_piece(), c.piece_after);
    }
}

// The reason shown after "Printer Port LPT1 Is Not Available", and the path as given.
TEST_F(I2cLink, OpeningErrorsSayWhatToDo) {
    const std::string plain = dir_ + "/plain-file";
    write_file(plain, "x");
    const std::string missing = dir_ + "/i2c-9";
    struct Case {
        const char* name;
        std::string spec;
        std::function<void()> arrange;
        std::string reason;
    };
    // Each arrange step runs before the port is opened. The plain file is not the fake's, so its
    // requests go to the kernel, which knows no I2C there.
    const std::vector<Case> cases = {
        {"no such device", "i2c:" + missing, [] {},
         "cannot open " + missing + ": no such device (load module i2c-dev)"},
        {"the short form names the whole path", "i2c:987", [] {},
         "cannot open /dev/i2c-987: no such device (load module i2c-dev)"},
        {"not an adapter", "i2c:" + plain, [] {}, "cannot use " + plain + ": not an I2C adapter"},
        {"held by a driver", "", [this] { adapter_.held_by_driver = {0x52}; },
         "cannot use " + device_ + ": a kernel driver holds 0x52 (unbind it)"},
        {"no usable transfers", "", [this] { adapter_.funcs = I2C_FUNC_SMBUS_QUICK; },
         "cannot use " + device_ + ": no I2C nor SMBus byte transfers"},
    };
    // The expected reason holds only on a machine without this device.
    ASSERT_FALSE(file_exists("/dev/i2c-987"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before, so that each case fails for its own reason alone.
        adapter_.held_by_driver.clear();
        adapter_.funcs = I2C_FUNC_I2C;
        c.arrange();
        EXPECT_FALSE(connect(c.spec));
        EXPECT_EQ(lpt_missing_reason(1), c.reason);
        // Drops earlier screens; the two counted below are the notice and then its reason.
        take_new_dumps();
        axt::information();
        const auto dumps = take_new_dumps();
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_TRUE(dumps[0].contains("Printer Port LPT1 Is Not Available"));
        // The temporary path can make a reason longer than a message may be, and then the screen
        // is not checked for it.
        if (static_cast<int>(c.reason.size()) <= message_limit) {
            EXPECT_TRUE(dumps[1].contains(c.reason)) << dumps[1].all();
        }
        EXPECT_TRUE(adapter_.transfers.empty() && adapter_.smbus_sizes.empty()) << "nothing sent";
    }
}

TEST_F(I2cLink, AnAdapterInUseOrNotAllowedIsRefused) {
    {
        // A separate open has its own lock, so it shuts out the port even within this one process.
        unique_fd holder(::open(device_.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(holder.valid());
        ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
        EXPECT_FALSE(connect());
        EXPECT_EQ(lpt_missing_reason(1), device_ + " is in use by another program");
        holder.reset();
        EXPECT_TRUE(connect()) << "free again once the other program lets go";
        axt::release_port();
    }
    // Permission is checked by the kernel: a user without access to the device node.
    ASSERT_EQ(::chmod(device_.c_str(), 0600), 0);
    // A child process, because giving up root cannot be undone and the later tests need this one
    // unchanged.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since after setuid the process may no longer change it. Status 2
        // means that root could not be given up, and 1 that the reason was wrong.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        if (::geteuid() == 0) ::_exit(2);
        connect();
        ::_exit(lpt_missing_reason(1) == "cannot open " + device_ + ": permission denied (i2c group or udev rule)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the reason names the group or a udev rule";
}

}  // namespace
