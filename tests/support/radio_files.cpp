/*
 * Builds the test inputs in memory: radio images as byte strings, Intel HEX records, and channel
 * files as text. An image starts out blank from fresh_radio_image, then put_record and get_record
 * write and read single records in it. These three take each record's place from record_address,
 * so the layout is kept in one spot. On the text side, hundred_rows formats its rows with
 * channel_row_text, and channel_file puts the heading above the rows it is given.
 */
#include "tests/support/radio_files.h"

#include <cstdio>

namespace testing_support {

std::string fresh_radio_image(int size) {
    std::string image(static_cast<std::size_t>(size), '\xFF');
    image[0x300] = '\xA5';
    image[0x301] = '\x00';
    image[0x302] = '\x96';
    // The size ends the loop: with 1024 bytes channel 19 at 0x3C8 still fits and channel 20 at
    // 0x430 does not, so 20 records are marked.
    for (int n = 0; n < 100 && record_address(n) < size; ++n)
        image[static_cast<std::size_t>(record_address(n))] = '\x00';
    return image;
}

std::string intel_hex_record(unsigned type, unsigned address, const std::vector<std::uint8_t>& data) {
    std::string record = ":";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte & 0xFF);
        record += digits;
        // The address goes in whole, but only the low byte of the sum counts, so the bits above it
        // do no harm.
        sum += byte;
    };
    put(static_cast<unsigned>(data.size()));
    put(address >> 8);
    put(address);
    put(type);
    for (std::uint8_t byte : data) put(byte);
    // Brings the low byte of the total to zero. An end record, type 1 with address 0 and no data,
    // sums to 1 and gets FF: ":00000001FF". A sum of 0 gives 0x100, which the mask prints as 00.
    put(0x100 - (sum & 0xFF));
    return record;
}

// Channel 45 is record 5 of the third group: 0x330 + 0x200 + 0x28 = 0x558.
int record_address(int channel) { return 0x330 + 0x100 * (channel / 20) + 8 * (channel % 20); }

void put_record(std::string& image, int channel, const record_bytes& record) {
    // at() throws when the record lies beyond the image, such as channel 20 in 1024 bytes.
    for (std::size_t i = 0; i < record.size(); ++i)
        image.at(static_cast<std::size_t>(record_address(channel)) + i) =
            static_cast<char>(record[i]);
}

record_bytes get_record(const std::string& image, int channel) {
    record_bytes r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<std::uint8_t>(
            image.at(static_cast<std::size_t>(record_address(channel)) + i));
    return r;
}

std::string channel_row_text(int number, const std::string& frequency, const std::string& offset,
                             const std::string& ctcss, const std::string& tone) {
    char row[64];
    // The precision cuts long text and the width pads short text, so the columns stay in line;
    // channel 7 prints as "007".
    std::snprintf(row, sizeof row, "  %3.3d   \xB3 %-8.8s  \xB3 %-8.8s \xB3 %-5.5s \xB3 %5.5s",
                  number, frequency.c_str(), offset.c_str(), ctcss.c_str(), tone.c_str());
    return row;
}

std::vector<std::string> hundred_rows() {
    const char* freqs[] = {"146.5200", "145.6125", "147.0000", "446.0050",
                           "146.0125", "144.0000", "433.5000", "439.9750"};
    const char* offsets[] = {"+00.6000", "-00.6000", " 00.0000", "+05.0000", "-07.6000"};
    const char* modes[] = {"None", "Tone", "T/TSQ"};
    const char* tones[] = {" 67.0", " 88.5", "100.0", "123.0", "254.1"};
    std::vector<std::string> rows;
    for (int n = 0; n < 100; ++n) {
        // The cycles of 8, 5 and 3 have no common factor, so frequency, offset and mode together
        // repeat only after 120 rows.
        rows.push_back(channel_row_text(n, freqs[n % 8], offsets[n % 5], modes[n % 3],
                                        n % 3 == 0 ? "None " : tones[(n / 3) % 5]));
    }
    return rows;
}

std::string channel_file(bool channel_display, bool protect, const std::vector<std::string>& rows) {
    std::string f = std::string("LCD Display: ") + (channel_display ? "Channel" : "Frequency") +
                    "\r\nProtect: " + (protect ? "Yes" : "No") + "\r\n\r\n" +
                    "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS\r\n";
    for (const auto& r : rows) f += r + "\r\n";
    return f;
}

}  // namespace testing_support
