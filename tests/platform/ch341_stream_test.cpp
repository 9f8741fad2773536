// The CH341A's command stream as the link packs it and reads its replies, without USB: the
// exact bytes of a page write and of a read across the 32-byte packet limit, checked against
// the chip's rules by a small reader of command packets written here, and the verdicts of
// replies that say a byte was not acknowledged or come back cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/link/ch341_stream.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// What the chip makes of a command's OUT bytes: per command packet, the reply bytes it sends
// back (a status for each OUT of length 0, the bytes of each IN) and the milliseconds it waits;
// false where a packet breaks the chip's rules (no stream command first, a sub-command cut by
// the packet's end, more than 32 reply bytes in a packet).
struct chip_reading {
    std::vector<std::size_t> reply_per_packet;
    unsigned wait_ms = 0;
    std::size_t bus_bytes = 0;
};

bool read_as_the_chip(const bytes& out, chip_reading& r) {
    for (std::size_t at = 0; at < out.size(); at += ch341::packet_size) {
        const std::size_t end = std::min(out.size(), at + ch341::packet_size);
        if (out[at] != 0xAA) return false;
        std::size_t reply = 0;
        for (std::size_t i = at + 1; i < end && out[i] != 0x00; ++i) {
            const std::uint8_t sub = out[i];
            const std::size_t n = sub & 0x3F;
            if ((sub & 0xF0) == 0x50) {
                r.wait_ms += sub & 0x0F;
            } else if (sub == 0x74 || sub == 0x75 || (sub & 0xF0) == 0x40 || (sub & 0xF0) == 0x60) {
                // START, STOP, a wait in microseconds, SET: nothing comes back
            } else if ((sub & 0xC0) == 0x80) {
                const std::size_t data = n == 0 ? 1 : n;
                if (i + data >= end) return false;
                reply += n == 0 ? 1 : 0;
                r.bus_bytes += data;
                i += data;
            } else if ((sub & 0xC0) == 0xC0) {
                reply += n == 0 ? 1 : n;
                r.bus_bytes += n == 0 ? 1 : n;
            } else {
                return false;
            }
        }
        if (reply > ch341::packet_size) return false;
        r.reply_per_packet.push_back(reply);
    }
    return true;
}

bytes counting(std::size_t n, std::uint8_t from = 0) {
    bytes b(n);
    std::iota(b.begin(), b.end(), from);
    return b;
}

bytes joined(std::initializer_list<bytes> parts) {
    bytes all;
    for (const bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(Ch341Stream, TransfersArePackedAsTheChipTakesThem) {
    const bytes page = counting(16, 0x40);
    struct packing_case {
        const char* name;
        ch341::command command;
        bytes out;            // empty: only the chip's rules are checked
        std::size_t reply;    // bytes the reply holds
        std::size_t bus;      // bytes on the I2C bus
        unsigned cycles;
    };
    const packing_case cases[] = {
        // START, device 0x51 and word 0x20 acknowledged, 16 bytes, STOP, 5 ms in the chip, a poll.
        {"a 16-byte page write", ch341::pack_write(0x51, 0x20, page, 5),
         joined({{0xAA, 0x74, 0x80, 0xA2, 0x80, 0x20, 0x90}, page, {0x75, 0x55, 0x74, 0x80, 0xA2, 0x75, 0x00}}),
         3, 19, 1},
        {"a byte write", ch341::pack_write(0x57, 0xFF, bytes{0x5A}, 5),
         {0xAA, 0x74, 0x80, 0xAE, 0x80, 0xFF, 0x81, 0x5A, 0x75, 0x55, 0x74, 0x80, 0xAE, 0x75, 0x00}, 3, 4, 1},
        {"a random read", ch341::pack_read(0x50, 0x10, 1),
         {0xAA, 0x74, 0x80, 0xA0, 0x80, 0x10, 0x74, 0x80, 0xA1, 0xC0, 0x75, 0x00}, 4, 4, 0},
        // 29 bytes fill the first packet's reply beside the three statuses; 11 follow.
        {"a read across the 32-byte packet limit", ch341::pack_read(0x53, 0x00, 40),
         joined({{0xAA, 0x74, 0x80, 0xA6, 0x80, 0x00, 0x74, 0x80, 0xA7, 0xDD, 0x00}, bytes(21, 0x00),
                 {0xAA, 0xCA, 0xC0, 0x75, 0x00}}),
         43, 43, 0},
        {"a device's 256 bytes", ch341::pack_read(0x50, 0x00, 256), {}, 259, 259, 0},
        {"a probe", ch341::pack_probe(0x52), {0xAA, 0x74, 0x80, 0xA5, 0xC0, 0x75, 0x00}, 2, 2, 0},
        {"a poll after 1 ms", ch341::pack_poll(0x50, 1), {0xAA, 0x51, 0x74, 0x80, 0xA0, 0x75, 0x00}, 1, 1, 0},
        {"the speed: 400 kHz", ch341::pack_speed(ch341::bus_speed::khz400), {0xAA, 0x62, 0x00}, 0, 0, 0},
    };
    for (const packing_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.out.empty()) {
            EXPECT_EQ(c.command.out, c.out);
        }
        EXPECT_EQ(c.command.reply_bytes, c.reply);
        EXPECT_EQ(c.command.bus_bytes, c.bus);
        EXPECT_EQ(c.command.write_cycles, c.cycles);
        chip_reading r;
        ASSERT_TRUE(read_as_the_chip(c.command.out, r));
        EXPECT_EQ(std::accumulate(r.reply_per_packet.begin(), r.reply_per_packet.end(), std::size_t{0}), c.reply);
        EXPECT_EQ(r.bus_bytes, c.bus);
        EXPECT_EQ(r.wait_ms, c.command.wait_ms);
    }
}

// One bulk IN transfer takes a reply whole only when every packet's reply but the last fills
// a USB packet: a short one would end the transfer early.
TEST(Ch341Stream, EveryReadIsOneExchangeWhateverItsLength) {
    for (std::size_t len = 1; len <= 256; ++len) {
        SCOPED_TRACE(len);
        const ch341::command c = ch341::pack_read(0x50, 0x00, len);
        chip_reading r;
        ASSERT_TRUE(read_as_the_chip(c.out, r));
        for (std::size_t i = 0; i + 1 < r.reply_per_packet.size(); ++i)
            EXPECT_EQ(r.reply_per_packet[i], ch341::packet_size) << "packet " << i;
        EXPECT_EQ(c.reply_bytes, len + 3);
    }
}

TEST(Ch341Stream, RepliesSayWhatTheBusDid) {
    const ch341::command read = ch341::pack_read(0x50, 0x00, 40);
    const ch341::command write = ch341::pack_write(0x50, 0x00, counting(16), 5);
    const bytes data = counting(40, 0x80);
    struct reply_case {
        const char* name;
        const ch341::command& command;
        bytes reply;
        ch341::reply_verdict verdict;
    };
    const reply_case cases[] = {
        {"a read, every byte acknowledged", read, joined({{0x00, 0x00, 0x00}, data}), ch341::reply_verdict::acknowledged},
        // Only bit 7 tells a missing acknowledge.
        {"statuses with other bits set", read, joined({{0x7F, 0x01, 0x40}, data}), ch341::reply_verdict::acknowledged},
        {"the device address not acknowledged", read, joined({{0x80, 0x00, 0x00}, data}),
         ch341::reply_verdict::not_acknowledged},
        {"the read form not acknowledged", read, joined({{0x00, 0x00, 0xFF}, data}),
         ch341::reply_verdict::not_acknowledged},
        {"a reply cut short", read, joined({{0x00, 0x00, 0x00}, counting(39, 0x80)}), ch341::reply_verdict::cut_short},
        {"no reply", read, {}, ch341::reply_verdict::cut_short},
        {"a write whose cycle is over", write, {0x00, 0x00, 0x00}, ch341::reply_verdict::acknowledged},
        {"a write whose cycle goes on", write, {0x00, 0x00, 0x80}, ch341::reply_verdict::busy},
        {"a write whose word was not acknowledged", write, {0x00, 0x80, 0x80}, ch341::reply_verdict::not_acknowledged},
    };
    for (const reply_case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes got(40, 0x00);
        EXPECT_EQ(ch341::unpack_reply(c.command, c.reply, got.data()), c.verdict);
        if (c.verdict == ch341::reply_verdict::acknowledged && &c.command == &read) {
            EXPECT_EQ(got, data);
        }
    }
}

}  // namespace
