// Radio images, the simulated port and a decoder of its line trace, for the EEPROM tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/lpt/lpt.h"
#include "platform/lpt/lpt_test_hooks.h"

namespace testing_support {

using record_bytes = std::array<std::uint8_t, 8>;

// A factory-fresh radio of size bytes (1024: 20 channels, 2048: 100): information block
// A5 00 96 then FF, every channel record empty (byte 0 00), every other byte FF.
std::string fresh_radio_image(int size);
// Where channel n's record lies: 0x330 + 0x100 * (n / 20) + 8 * (n % 20).
int record_address(int channel);
void put_record(std::string& image, int channel, const record_bytes& record);
record_bytes get_record(const std::string& image, int channel);

// Points AXT_LPT1 at a simulated radio holding the image file path (with ",OPTIONS" when
// given), and makes the port layer open it afresh.
void use_simulated_radio(const std::string& path, const std::string& options = "");

// What the host put on the bus, rebuilt from the data-register writes of a trace: one
// entry per start condition, holding the bytes clocked out after it (eight clock pulses
// and the acknowledge pulse each; the host's released data line reads as 1 bits).
struct bus_transaction {
    std::vector<std::uint8_t> bytes;
    bool stopped = false;  // ended by a stop condition rather than a repeated start
};
std::vector<bus_transaction> decode_bus(const std::vector<lpt_trace_event>& trace);
// How many times a trace's data-register writes release the clock line: the bus's clock
// periods, each 10 us on a standard-mode (100 kHz) bus.
std::size_t clock_pulses(const std::vector<lpt_trace_event>& trace);

// The values of the data-register writes and status reads of a trace, apart.
std::vector<std::uint8_t> data_writes(const std::vector<lpt_trace_event>& trace);
std::vector<std::uint8_t> status_reads(const std::vector<lpt_trace_event>& trace);

// A 46-character channel row in code page 437, as the table and channel files hold it.
std::string channel_row_text(int number, const std::string& frequency, const std::string& offset,
                             const std::string& ctcss, const std::string& tone);
// 100 varied rows (channels 0..99), every one accepted by the file reader.
std::vector<std::string> hundred_rows();
// A channel file: the two option lines, an empty line, the heading and the rows, CR LF.
std::string channel_file(bool channel_display, bool protect, const std::vector<std::string>& rows);

}  // namespace testing_support
