#include "platform/link/ch341_stream.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace ch341 {

namespace {

constexpr std::uint8_t stream_command = 0xAA;
constexpr std::uint8_t sub_start = 0x74;
constexpr std::uint8_t sub_stop = 0x75;
constexpr std::uint8_t sub_out = 0x80;   // | length
constexpr std::uint8_t sub_in = 0xC0;    // | length
constexpr std::uint8_t sub_set = 0x60;   // | speed
constexpr std::uint8_t sub_wait_ms = 0x50;  // | milliseconds, 1..15
constexpr std::uint8_t sub_end = 0x00;
constexpr unsigned longest_wait_ms = 15;
// The most bytes one IN sub-command reads, and one packet's reply holds.
constexpr std::size_t most_in = packet_size;
// A read's address bytes: device (write form), word, device (read form), each with its status.
constexpr std::size_t read_statuses = 3;
constexpr std::size_t largest_read = 256;
constexpr std::size_t largest_write = 16;

std::uint8_t write_form(std::uint8_t device) { return static_cast<std::uint8_t>(device << 1); }
std::uint8_t read_form(std::uint8_t device) { return static_cast<std::uint8_t>((device << 1) | 1); }

// Builds a command packet by packet: every packet but the last padded to its whole 32 bytes,
// so the chip takes each USB packet as one command packet.
class packer {
public:
    packer() { begin_packet(); }
    command& made() { return c_; }
    // The command, its last packet ended.
    command take() {
        end_packet();
        return std::move(c_);
    }

    std::size_t room() const { return packet_size - (c_.out.size() - packet_start_); }
    void next_packet() {
        end_packet();
        c_.out.resize(packet_start_ + packet_size, sub_end);
        begin_packet();
    }
    void add(std::initializer_list<std::uint8_t> bytes) { c_.out.insert(c_.out.end(), bytes); }
    void add(std::span<const std::uint8_t> bytes) { c_.out.insert(c_.out.end(), bytes.begin(), bytes.end()); }

    // START and one byte whose acknowledge comes back.
    void start_with(std::uint8_t address, reply_part::kind_t kind = reply_part::status) {
        add({sub_start, sub_out, address});
        ++c_.bus_bytes;
        expect(kind, 1);
    }
    void out_checked(std::uint8_t byte) {
        add({sub_out, byte});
        ++c_.bus_bytes;
        expect(reply_part::status, 1);
    }
    void out(std::span<const std::uint8_t> bytes) {
        add({static_cast<std::uint8_t>(sub_out | bytes.size())});
        add(bytes);
        c_.bus_bytes += bytes.size();
    }
    // n bytes read, each acknowledged (n 1..32), or the last byte of a read, not acknowledged.
    void in_acknowledged(std::size_t n) {
        add({static_cast<std::uint8_t>(sub_in | n)});
        read(n);
    }
    void in_last() {
        add({sub_in});
        read(1);
    }
    void stop() { add({sub_stop}); }
    void wait(unsigned ms) {
        c_.wait_ms += ms;
        for (; ms > 0; ms -= std::min(ms, longest_wait_ms))
            add({static_cast<std::uint8_t>(sub_wait_ms | std::min(ms, longest_wait_ms))});
    }

private:
    void begin_packet() {
        packet_start_ = c_.out.size();
        c_.out.push_back(stream_command);
    }
    void end_packet() {
        if (room() > 0) c_.out.push_back(sub_end);
    }
    void read(std::size_t n) {
        c_.bus_bytes += n;
        expect(reply_part::data, n);
    }
    void expect(reply_part::kind_t kind, std::size_t n) {
        c_.reply_bytes += n;
        if (!c_.reply.empty() && c_.reply.back().kind == kind)
            c_.reply.back().count += n;
        else
            c_.reply.push_back({kind, n});
    }

    command c_;
    std::size_t packet_start_ = 0;
};

}  // namespace

command pack_speed(bus_speed speed) {
    packer p;
    p.add({static_cast<std::uint8_t>(sub_set | static_cast<std::uint8_t>(speed))});
    return p.take();
}

// The first packet holds the address bytes and as much of the read as fills its reply to 32
// bytes; each further packet one IN of up to 32. The last byte is read without acknowledge.
command pack_read(std::uint8_t device, std::uint8_t word, std::size_t len) {
    len = std::clamp<std::size_t>(len, 1, largest_read);
    packer p;
    p.start_with(write_form(device));
    p.out_checked(word);
    p.start_with(read_form(device));
    std::size_t in_packet = most_in - read_statuses;  // the reply's room in this packet
    for (std::size_t left = len; left > 0;) {
        if (in_packet == 0) {
            p.next_packet();
            in_packet = most_in;
        }
        const std::size_t n = std::min(left, in_packet);
        const bool last = n == left;
        if (!last) {
            p.in_acknowledged(n);
        } else {
            if (n > 1) p.in_acknowledged(n - 1);
            p.in_last();
            p.stop();
        }
        left -= n;
        in_packet -= n;
    }
    return p.take();
}

command pack_write(std::uint8_t device, std::uint8_t word, std::span<const std::uint8_t> data,
                   unsigned wait_ms) {
    data = data.first(std::min(data.size(), largest_write));
    packer p;
    p.start_with(write_form(device));
    p.out_checked(word);
    if (!data.empty()) p.out(data);
    p.stop();
    ++p.made().write_cycles;
    p.wait(wait_ms);
    p.start_with(write_form(device), reply_part::poll);
    p.stop();
    return p.take();
}

command pack_probe(std::uint8_t device) {
    packer p;
    p.start_with(read_form(device));
    p.in_last();
    p.stop();
    return p.take();
}

command pack_poll(std::uint8_t device, unsigned wait_ms) {
    packer p;
    p.wait(wait_ms);
    p.start_with(write_form(device), reply_part::poll);
    p.stop();
    return p.take();
}

reply_verdict unpack_reply(const command& c, std::span<const std::uint8_t> reply, std::uint8_t* data) {
    if (reply.size() < c.reply_bytes) return reply_verdict::cut_short;
    constexpr std::uint8_t not_acknowledged = 0x80;
    bool busy = false;
    std::size_t at = 0;
    for (const reply_part& part : c.reply) {
        const auto bytes = reply.subspan(at, part.count);
        at += part.count;
        switch (part.kind) {
        case reply_part::data:
            if (data != nullptr) data = std::copy(bytes.begin(), bytes.end(), data);
            break;
        case reply_part::status:
            for (const std::uint8_t s : bytes)
                if ((s & not_acknowledged) != 0) return reply_verdict::not_acknowledged;
            break;
        case reply_part::poll:
            for (const std::uint8_t s : bytes) busy = busy || (s & not_acknowledged) != 0;
            break;
        }
    }
    return busy ? reply_verdict::busy : reply_verdict::acknowledged;
}

}  // namespace ch341
