// A CH341A in its I2C mode, as the tests' USB gadget presents it: the command packets a host
// sends on bulk OUT, carried out and answered as the chip does, with the simulated radio's
// 24Cxx EEPROM on its bus, driven on the two lines as the chip's bus master drives them. The
// chip is modelled from its command set alone, apart from the program's own packing, so a
// packing fault in the program shows here as it would on the real chip.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link/link_sim.h"

// The bytes of one command packet: the chip takes its bulk OUT stream in units of this size.
constexpr std::size_t ch341_packet_size = 32;

// What the chip did since it was opened, for the tests and the benchmark.
struct ch341_counts {
    unsigned packets = 0;           // command packets taken from bulk OUT
    unsigned packet_bytes = 0;      // their bytes
    unsigned answers = 0;           // packets whose IN sub-commands produced bytes for bulk IN
    unsigned answer_bytes = 0;      // those bytes
    unsigned starts = 0;            // start conditions, repeated ones included
    unsigned wire_bytes = 0;        // bytes clocked on the bus, written and read
    unsigned write_cycles = 0;      // internal write cycles the EEPROM began
    unsigned unanswered = 0;        // device-address bytes not acknowledged (a write cycle, a missing block)
    unsigned delay_us = 0;          // the delay sub-commands' waits, in all
    unsigned unknown = 0;           // packets and sub-commands the chip does not carry out
    unsigned speed = 1;             // the last SET: 0 20 kHz, 1 100 kHz, 2 400 kHz, 3 750 kHz
};

struct ch341_chip {
    sim_radio radio;
    // The cable comes off at start condition number unplug_after + 1 (0: never); it is then
    // back, for the next packet, as when the adapter is plugged in again.
    unsigned unplug_after = 0;
    ch341_counts counts;
    bool clock_high = true, data_high = true;  // the chip's own line outputs
};

// The EEPROM's memory is the radio image at path, written through; options are the simulated
// radio's (blocks=DIGITS, readonly, flaky=N, page=8, ...) with unplug_after=N taken by the
// chip as the cable coming off. False with the message when the image or an option is bad.
bool ch341_chip_open(ch341_chip& chip, const std::string& path, std::string_view options, std::string& error);

// Carries out one command packet (ch341_packet_size bytes at most) and gives what the chip
// sends back on bulk IN for it: each acknowledge-checked byte's status (bit 7 set: not
// acknowledged) and each byte read, in command order; empty when it asks for nothing.
// nullopt when the cable came off at this packet: nothing after that start was carried out.
std::optional<std::vector<std::uint8_t>> ch341_chip_packet(ch341_chip& chip, std::span<const std::uint8_t> packet);

// The counts as "NAME VALUE" lines, the form the gadget's counts file holds.
std::string ch341_counts_text(const ch341_counts& counts);
