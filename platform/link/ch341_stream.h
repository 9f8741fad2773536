// The CH341A's I2C command stream (USB 1a86:5512), packed and unpacked without USB: what goes
// out on the bulk OUT endpoint for one EEPROM transfer, and what the reply on bulk IN means.
// Internal to the radio link; link_ch341.cpp moves the bytes.
//
// The chip takes command packets of 32 bytes, one USB packet each: the stream command 0xAA,
// then sub-commands up to an END (0x00) or the packet's end. One bulk OUT transfer may carry
// several packets. Sub-commands: START, STOP, OUT (the bytes that follow; with length 0, the
// one byte that follows, whose acknowledge comes back as a status byte, bit 7 set for none),
// IN (length n: n bytes, each acknowledged; length 0: one byte, not acknowledged, the last of a
// read), SET (the bus speed), and delays in microseconds or milliseconds. The reply holds the
// status bytes and the bytes read, in the order of their sub-commands, at most 32 a packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ch341 {

constexpr std::size_t packet_size = 32;

// The bus speeds the chip's SET sub-command chooses among, in kHz.
enum class bus_speed : std::uint8_t { khz20 = 0, khz100 = 1, khz400 = 2, khz750 = 3 };
// Their kHz, in the order of their codes: the speeds a port may be given.
constexpr std::array<unsigned, 4> bus_speeds_khz = {20, 100, 400, 750};

// One piece of a reply, in order: status bytes that must say acknowledged, bytes read, or
// the status of a poll (acknowledged once the device's write cycle is over).
struct reply_part {
    enum kind_t : std::uint8_t { status, data, poll } kind;
    std::size_t count;
};

// What to send and what comes back for it.
struct command {
    std::vector<std::uint8_t> out;      // the bulk OUT bytes: whole packets but the last
    std::vector<reply_part> reply;      // what the bulk IN reply holds, in order
    std::size_t reply_bytes = 0;        // its length
    std::size_t bus_bytes = 0;          // bytes clocked on the I2C bus (9 bit times each)
    unsigned write_cycles = 0;          // EEPROM write cycles the command starts
    unsigned wait_ms = 0;               // what the chip waits inside the stream
};

// The speed chosen (a packet of its own, nothing comes back).
command pack_speed(bus_speed speed);
// A random (len 1) or sequential read of len bytes (1..256) from word `word` of the 7-bit device
// `device`: the address bytes acknowledged, then the bytes, every packet's reply but the last
// a whole 32 bytes so that one bulk IN transfer takes the whole reply.
command pack_read(std::uint8_t device, std::uint8_t word, std::size_t len);
// A byte or page write of data (1..16 bytes, inside one page), the write cycle waited out in
// the chip (wait_ms), then one poll of the device whose acknowledge says the cycle is over.
command pack_write(std::uint8_t device, std::uint8_t word, std::span<const std::uint8_t> data,
                   unsigned wait_ms);
// A one-byte read from the device's own address counter: whether it answers.
command pack_probe(std::uint8_t device);
// A wait of wait_ms in the chip, then one poll of the device (its acknowledge comes back).
command pack_poll(std::uint8_t device, unsigned wait_ms);

// What a reply says: every byte acknowledged (and the device ready again after a write); a
// byte not acknowledged; acknowledged but the poll found the device still in its write cycle;
// fewer bytes than the command asks for.
enum class reply_verdict { acknowledged, not_acknowledged, busy, cut_short };
// Reads reply against what c expects: the bytes read go to data in order (data holds at least
// as many as c's data parts; nullptr when it has none).
reply_verdict unpack_reply(const command& c, std::span<const std::uint8_t> reply, std::uint8_t* data);

}  // namespace ch341
