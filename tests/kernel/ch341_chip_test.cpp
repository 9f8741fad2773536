// The CH341A model the guest's USB gadget presents, without USB: its command packets carried
// out on the simulated radio's EEPROM as the chip carries them out, so that the guest's
// verdicts on the program rest on a chip that behaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/link/ch341_stream.h"
#include "tests/kernel/ch341_chip.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

using bytes = std::vector<std::uint8_t>;

class Ch341Chip : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir();
        write_file(image(), fresh_radio_image(2048));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string image() const { return dir_ + "/radio.bin"; }
    void open(const std::string& options = "") {
        std::string error;
        ASSERT_TRUE(ch341_chip_open(chip_, image(), options, error)) << error;
    }
    bytes packet(const bytes& commands) {
        const auto answer = ch341_chip_packet(chip_, commands);
        EXPECT_TRUE(answer.has_value()) << "the cable came off";
        return answer.value_or(bytes{});
    }
    // Device address and word acknowledge-checked, then the data in one OUT, then a stop.
    static bytes page_write(std::uint8_t device, std::uint8_t word, const bytes& data) {
        bytes p = {0xAA, 0x74, 0x80, device, 0x80, word, static_cast<std::uint8_t>(0x80 | data.size())};
        for (const std::uint8_t b : data) p.push_back(b);
        p.push_back(0x75);
        p.push_back(0x00);
        return p;
    }
    // A random read of n (2..32) bytes: the last one not acknowledged, as a read ends.
    static bytes random_read(std::uint8_t device, std::uint8_t word, int n) {
        return {0xAA, 0x74, 0x80, device, 0x80, word, 0x74, 0x80, static_cast<std::uint8_t>(device | 1),
                static_cast<std::uint8_t>(0xC0 | (n - 1)), 0xC0, 0x75, 0x00};
    }
    static void wait_write_cycle() { std::this_thread::sleep_for(std::chrono::milliseconds(6)); }

    std::string dir_;
    ch341_chip chip_;
};

TEST_F(Ch341Chip, APageWriteWrapsWithinItsPageAndReachesTheImage) {
    open();
    bytes data;
    for (int i = 0; i < 16; ++i) data.push_back(static_cast<std::uint8_t>(0x40 + i));
    EXPECT_EQ(packet(page_write(0xA2, 0x08, data)), (bytes{0x00, 0x00}));
    EXPECT_EQ(chip_.counts.write_cycles, 1u);
    wait_write_cycle();
    bytes wanted = {0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) wanted.push_back(static_cast<std::uint8_t>(0x40 + (i + 8) % 16));
    EXPECT_EQ(packet(random_read(0xA2, 0x00, 16)), wanted);
    const std::string memory = read_file(image());
    EXPECT_EQ(memory.substr(0x100, 16), std::string(wanted.begin() + 3, wanted.end())) << "written through";
    EXPECT_EQ(chip_.counts.starts, 3u);
    EXPECT_EQ(chip_.counts.wire_bytes, 2u + 16 + 3 + 16);
}

TEST_F(Ch341Chip, TheAddressIsNotAcknowledgedDuringTheWriteCycle) {
    open();
    bytes p = page_write(0xA0, 0x10, {1, 2, 3});
    p.pop_back();  // the END, for a poll in the same packet
    for (const std::uint8_t b : {0x74, 0x80, 0xA0, 0x75, 0x00}) p.push_back(b);
    EXPECT_EQ(packet(p), (bytes{0x00, 0x00, 0x80}));
    EXPECT_EQ(chip_.counts.unanswered, 1u);
    wait_write_cycle();
    EXPECT_EQ(packet({0xAA, 0x74, 0x80, 0xA0, 0x75, 0x00}), (bytes{0x00}));
}

// A missing block is not acknowledged, and the bytes read after it are the released line's.
TEST_F(Ch341Chip, OnlyTheBlocksGivenAnswer) {
    open("blocks=0123467");
    const bytes read = packet(random_read(0xAA, 0x00, 2));
    EXPECT_EQ(read, (bytes{0x80, 0x80, 0x80, 0xFF, 0xFF}));
    EXPECT_EQ(packet(random_read(0xA6, 0x00, 2)), (bytes{0x00, 0x00, 0x00, 0xA5, 0x00}));
}

// The cable comes off at the start after the given number: that packet is not carried out,
// and once plugged in again the chip answers and the memory is what was written before.
TEST_F(Ch341Chip, TheCableComesOffAfterTheStartsGiven) {
    open("unplug_after=2");
    EXPECT_EQ(packet(page_write(0xA0, 0x00, {7})), (bytes{0x00, 0x00}));
    wait_write_cycle();
    EXPECT_EQ(packet({0xAA, 0x74, 0x80, 0xA0, 0x75, 0x00}), (bytes{0x00}));
    EXPECT_FALSE(ch341_chip_packet(chip_, page_write(0xA0, 0x01, {8})).has_value());
    EXPECT_EQ(packet(random_read(0xA0, 0x00, 2)), (bytes{0x00, 0x00, 0x00, 0x07, 0xFF}));
}

// What the chip cannot carry out is counted, and the rest of that packet left alone.
TEST_F(Ch341Chip, APacketItCannotCarryOutIsCounted) {
    open();
    EXPECT_TRUE(packet({0xA8, 0x74}).empty()) << "another mode's command";
    EXPECT_TRUE(packet({0xAA, 0x74, 0x84, 0xA0, 0x00}).empty()) << "four bytes announced, two there";
    EXPECT_EQ(chip_.counts.unknown, 2u);
}

// The program's own packing (ch341_stream) carried out by the model: what the program sends
// does on the chip what it means to, and the chip's reply reads as the program expects.
class Ch341Packing : public Ch341Chip {
protected:
    // The command's packets carried out in turn, their replies in one piece as one bulk IN
    // transfer takes them.
    bytes carry_out(const ch341::command& c) {
        bytes reply;
        for (std::size_t at = 0; at < c.out.size(); at += ch341_packet_size) {
            const std::size_t n = std::min(ch341_packet_size, c.out.size() - at);
            const bytes answer = packet(bytes(c.out.begin() + static_cast<std::ptrdiff_t>(at),
                                              c.out.begin() + static_cast<std::ptrdiff_t>(at + n)));
            reply.insert(reply.end(), answer.begin(), answer.end());
        }
        EXPECT_EQ(reply.size(), c.reply_bytes);
        EXPECT_EQ(chip_.counts.unknown, 0u) << "a packet the chip does not carry out";
        return reply;
    }
    ch341::reply_verdict run(const ch341::command& c, std::uint8_t* data = nullptr) {
        const ch341_counts before = chip_.counts;
        const bytes reply = carry_out(c);
        EXPECT_EQ(chip_.counts.wire_bytes - before.wire_bytes, c.bus_bytes) << "the bytes on the bus it reckons with";
        EXPECT_EQ(chip_.counts.write_cycles - before.write_cycles, c.write_cycles);
        return ch341::unpack_reply(c, reply, data);
    }
};

TEST_F(Ch341Packing, APageWrittenWaitedOutAndReadBackAcrossPackets) {
    open();
    bytes page;
    for (int i = 0; i < 16; ++i) page.push_back(static_cast<std::uint8_t>(0xC0 + i));
    EXPECT_EQ(run(ch341::pack_write(0x55, 0x30, page, 5)), ch341::reply_verdict::acknowledged)
        << "the write cycle waited out in the chip, its poll acknowledged";
    EXPECT_EQ(chip_.counts.unanswered, 0u);
    // A whole device in one read: the reply runs over many packets.
    bytes device(256);
    EXPECT_EQ(run(ch341::pack_read(0x55, 0x00, device.size()), device.data()), ch341::reply_verdict::acknowledged);
    std::string wanted = read_file(image()).substr(0x500, 256);
    EXPECT_EQ(std::string(device.begin(), device.end()), wanted);
    EXPECT_EQ(wanted.substr(0x30, 16), std::string(page.begin(), page.end()));
}

TEST_F(Ch341Packing, AMissingBlockAndAWriteCycleAreToldApart) {
    open("blocks=0123567");
    std::uint8_t byte = 0;
    EXPECT_EQ(run(ch341::pack_probe(0x54), &byte), ch341::reply_verdict::not_acknowledged);
    EXPECT_EQ(run(ch341::pack_probe(0x53), &byte), ch341::reply_verdict::acknowledged);
    const bytes one = {0x42};
    // No wait in the chip: the poll finds the device still writing.
    EXPECT_EQ(run(ch341::pack_write(0x50, 0x07, one, 0)), ch341::reply_verdict::busy);
    EXPECT_EQ(run(ch341::pack_poll(0x50, 5)), ch341::reply_verdict::acknowledged);
    EXPECT_EQ(run(ch341::pack_read(0x50, 0x07, 1), &byte), ch341::reply_verdict::acknowledged);
    EXPECT_EQ(byte, 0x42);
}

}  // namespace
