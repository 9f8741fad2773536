// Radio images and channel files as the tests and the benchmarks build them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using record_bytes = std::array<std::uint8_t, 8>;

// A factory-fresh radio of size bytes (1024: 20 channels, 2048: 100): information block
// A5 00 96 then FF, every channel record empty (byte 0 00), every other byte FF.
std::string fresh_radio_image(int size);
// Where channel n's record lies: 0x330 + 0x100 * (n / 20) + 8 * (n % 20).
int record_address(int channel);
void put_record(std::string& image, int channel, const record_bytes& record);
record_bytes get_record(const std::string& image, int channel);

// One Intel HEX record (":LLAAAATT...CC", no line end) of the type at the 16-bit address,
// its length and checksum those its data give. A record of other bytes is written out by hand.
std::string intel_hex_record(unsigned type, unsigned address, const std::vector<std::uint8_t>& data);

// A 46-character channel row in code page 437, as the table and channel files hold it.
std::string channel_row_text(int number, const std::string& frequency, const std::string& offset,
                             const std::string& ctcss, const std::string& tone);
// 100 varied rows (channels 0..99), every one accepted by the file reader.
std::vector<std::string> hundred_rows();
// A channel file: the two option lines, an empty line, the heading and the rows, CR LF.
std::string channel_file(bool channel_display, bool protect, const std::vector<std::string>& rows);

}  // namespace testing_support
