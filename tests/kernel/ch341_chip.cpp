#include "tests/kernel/ch341_chip.h"

#include <time.h>

#include "platform/link/link_description.h"

namespace {

// The chip's I2C stream: the packet's first byte, then sub-commands to the packet's end or END.
constexpr std::uint8_t stream_command = 0xAA;
constexpr std::uint8_t sub_end = 0x00;
constexpr std::uint8_t sub_start = 0x74;
constexpr std::uint8_t sub_stop = 0x75;
constexpr std::uint8_t sub_out = 0x80;   // | n: n bytes follow; n = 0: one byte, its acknowledge answered
constexpr std::uint8_t sub_in = 0xC0;    // | n: n bytes read, each acknowledged; n = 0: one, not acknowledged
constexpr std::uint8_t sub_set = 0x60;   // | speed in bits 1..0
constexpr std::uint8_t sub_us = 0x40;    // | n: a wait of n microseconds
constexpr std::uint8_t sub_ms = 0x50;    // | n: a wait of n milliseconds
constexpr std::uint8_t length_bits = 0x3F;
constexpr std::uint8_t wait_bits = 0x0F;
constexpr std::uint8_t not_acknowledged = 0x80;

// The lines as the simulated adapter's data register pulls them: bit 0 the clock, bit 1 data.
void drive(ch341_chip& chip, bool clock_high, bool data_high) {
    chip.clock_high = clock_high;
    chip.data_high = data_high;
    sim_write_data(chip.radio, static_cast<std::uint8_t>((clock_high ? 0 : 1) | (data_high ? 0 : 2)));
}

bool data_line_high(const ch341_chip& chip) { return sim_read_status(chip.radio) != 0; }

void start(ch341_chip& chip) {
    drive(chip, chip.clock_high, true);
    drive(chip, true, true);
    drive(chip, true, false);
    drive(chip, false, false);
    ++chip.counts.starts;
}

void stop(ch341_chip& chip) {
    const std::uint64_t cycle_before = chip.radio.busy_until_us;
    drive(chip, false, false);
    drive(chip, true, false);
    drive(chip, true, true);
    if (chip.radio.busy_until_us != cycle_before) ++chip.counts.write_cycles;
}

// One byte out, most significant bit first; true when the device acknowledged it.
bool send(ch341_chip& chip, std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        const bool one = (byte >> bit) & 1;
        drive(chip, false, one);
        drive(chip, true, one);
        drive(chip, false, one);
    }
    drive(chip, false, true);
    drive(chip, true, true);
    const bool acknowledged = !data_line_high(chip);
    drive(chip, false, true);
    ++chip.counts.wire_bytes;
    return acknowledged;
}

std::uint8_t receive(ch341_chip& chip, bool acknowledge) {
    std::uint8_t byte = 0;
    drive(chip, false, true);
    for (int bit = 0; bit < 8; ++bit) {
        drive(chip, true, true);
        byte = static_cast<std::uint8_t>((byte << 1) | (data_line_high(chip) ? 1 : 0));
        drive(chip, false, true);
    }
    drive(chip, false, !acknowledge);
    drive(chip, true, !acknowledge);
    drive(chip, false, !acknowledge);
    drive(chip, false, true);
    ++chip.counts.wire_bytes;
    return byte;
}

void wait_us(ch341_chip& chip, unsigned us) {
    chip.counts.delay_us += us;
    timespec pause{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

// The cable off and on again: the EEPROM loses what it latched of a write and sees the lines
// released, and no start is due to come off again.
void replug(ch341_chip& chip) {
    chip.unplug_after = 0;
    chip.radio.phase = sim_phase::idle;
    chip.radio.page.fill(-1);
    chip.radio.page_filled = false;
    chip.radio.device_data_low = false;
    chip.radio.clock_high = chip.radio.master_data_high = true;
    chip.clock_high = chip.data_high = true;
}

}  // namespace

bool ch341_chip_open(ch341_chip& chip, const std::string& path, std::string_view options, std::string& error) {
    link_description description;
    const std::string text = "sim:" + path + (options.empty() ? "" : "," + std::string(options));
    if (!link_parse_description(text, description, error)) return false;
    chip.unplug_after = description.sim.unplug_after;
    description.sim.unplug_after = 0;
    description.sim.existing = true;
    return sim_open(chip.radio, path, description.sim, error);
}

std::optional<std::vector<std::uint8_t>> ch341_chip_packet(ch341_chip& chip, std::span<const std::uint8_t> packet) {
    ++chip.counts.packets;
    chip.counts.packet_bytes += static_cast<unsigned>(packet.size());
    std::vector<std::uint8_t> answer;
    if (packet.empty() || packet[0] != stream_command) {
        ++chip.counts.unknown;
        return answer;
    }
    bool after_start = false;  // the next byte out is a device address
    const auto out = [&](std::uint8_t byte) {
        const bool acknowledged = send(chip, byte);
        if (after_start && !acknowledged) ++chip.counts.unanswered;
        after_start = false;
        return acknowledged;
    };
    for (std::size_t at = 1; at < packet.size();) {
        const std::uint8_t sub = packet[at++];
        const unsigned n = sub & length_bits;
        if (sub == sub_end) break;
        if (sub == sub_start) {
            if (chip.unplug_after != 0 && chip.counts.starts >= chip.unplug_after) {
                replug(chip);
                return std::nullopt;
            }
            start(chip);
            after_start = true;
        } else if (sub == sub_stop) {
            stop(chip);
        } else if ((sub & 0xC0) == sub_out && n <= ch341_packet_size) {
            const std::size_t bytes = n == 0 ? 1 : n;
            if (packet.size() - at < bytes) {
                ++chip.counts.unknown;  // the bytes it announces run past the packet
                break;
            }
            if (n == 0) answer.push_back(out(packet[at]) ? 0x00 : not_acknowledged);
            else
                for (std::size_t i = 0; i < bytes; ++i) out(packet[at + i]);
            at += bytes;
        } else if ((sub & 0xC0) == sub_in && n <= ch341_packet_size) {
            if (n == 0) answer.push_back(receive(chip, false));
            else
                for (unsigned i = 0; i < n; ++i) answer.push_back(receive(chip, true));
        } else if ((sub & 0xF0) == sub_set) {
            chip.counts.speed = sub & 0x03;
        } else if ((sub & 0xF0) == sub_us) {
            wait_us(chip, sub & wait_bits);
        } else if ((sub & 0xF0) == sub_ms) {
            wait_us(chip, (sub & wait_bits) * 1000u);
        } else {
            ++chip.counts.unknown;
            break;
        }
    }
    if (!answer.empty()) {
        ++chip.counts.answers;
        chip.counts.answer_bytes += static_cast<unsigned>(answer.size());
    }
    return answer;
}

std::string ch341_counts_text(const ch341_counts& c) {
    const std::pair<const char*, unsigned> rows[] = {
        {"packets", c.packets},       {"packet_bytes", c.packet_bytes}, {"answers", c.answers},
        {"answer_bytes", c.answer_bytes}, {"starts", c.starts},         {"wire_bytes", c.wire_bytes},
        {"write_cycles", c.write_cycles}, {"unanswered", c.unanswered}, {"delay_us", c.delay_us},
        {"unknown", c.unknown},       {"speed", c.speed},
    };
    std::string text;
    for (const auto& [name, value] : rows) text += std::string(name) + " " + std::to_string(value) + "\n";
    return text;
}
