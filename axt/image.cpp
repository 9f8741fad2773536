// Radio images in and out. The records go through the same row decoder and encoder as a
// radio Read and Write, so an image and a radio always agree on what a table is.
#include "axt/image.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "axt/eeprom.h"
#include "platform/link/radio_image.h"

namespace axt {

namespace {

// Turns a file's bytes into a radio image, an image into a channel plan, and each of them back. On
// the way in, the name picks raw bytes or Intel HEX, then the size and check byte are tested
// before decode_image may read fixed addresses. On the way out, encode_image changes an existing
// image in place and image_file_bytes gives it its file form. Functions that can fail return false
// with a message in the caller's string. The record and information block helpers copy without a
// bounds check, so image_fault has to pass first.
constexpr std::size_t hex_record_bytes = 16;
constexpr std::string_view hex_end_record = ":00000001FF";
constexpr unsigned hex_data = 0x00, hex_end = 0x01, hex_segment = 0x02, hex_start_segment = 0x03,
                   hex_linear = 0x04, hex_start_linear = 0x05;

// Only the low byte is printed, and callers lean on that: an address gives its low half without
// masking, and a checksum of 0x100 comes out as 00.
std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of one record after its colon; false when they are not pairs of hex digits.
bool hex_bytes(std::string_view digits, std::vector<unsigned>& bytes) {
    // An odd count would leave the last high digit without a partner, and the loop would read one
    // past the end.
    if (digits.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hex_digit(digits[i]), low = hex_digit(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned>(high * 16 + low));
    }
    return true;
}

std::string line_fault(int line, std::string_view message) {
    return "Line " + std::to_string(line) + ": " + std::string(message);
}

// The image must reach info_address + info_length; nothing here checks it.
std::array<std::uint8_t, info_length> info_of(const radio_image& image) {
    std::array<std::uint8_t, info_length> info{};
    std::copy_n(image.begin() + info_address, info_length, info.begin());
    return info;
}

}  // namespace

channel_block record_of(const radio_image& image, int number) {
    channel_block block{};
    std::copy_n(image.begin() + calc_addr(number), block.size(), block.begin());
    return block;
}

bool is_image_name(std::string_view name) {
    return ends_with_ignoring_case(name, ".bin") || is_hex_name(name);
}

bool is_hex_name(std::string_view name) { return ends_with_ignoring_case(name, ".hex"); }

// Partial blocks are dropped and blocks past the eighth ignored: 1024 bytes are 4 blocks and give
// 20 channels, 2048 are 8 and give 100, and anything larger still gives 100. The comparison before
// the subtraction keeps the unsigned difference from wrapping for short images.
int image_capacity(std::size_t size) {
    constexpr std::size_t first_channel_block = 3, last_block = 7;
    const std::size_t blocks = std::min(size / radio_image_block, last_block + 1);
    return blocks > first_channel_block ? 20 * static_cast<int>(blocks - first_channel_block) : 0;
}

// The division rounds down, so 60 channels give 6 blocks but 30 give only 4, which hold 20. A
// negative count is taken as 0.
radio_image image_for_capacity(int channels) {
    constexpr std::size_t first_channel_block = 3;
    const std::size_t blocks = first_channel_block + static_cast<std::size_t>(std::max(channels, 0) / 20);
    return radio_image(std::max(blocks * radio_image_block, std::size_t{info_address} + info_length), 0xFF);
}

// Addresses are written as 16 bits with no extended address record, which is enough for images up
// to 2048 bytes.
std::string intel_hex(const radio_image& image) {
    std::string text;
    for (std::size_t at = 0; at < image.size(); at += hex_record_bytes) {
        const std::size_t count = std::min(hex_record_bytes, image.size() - at);
        unsigned sum = static_cast<unsigned>(count + (at >> 8) + (at & 0xFF) + hex_data);
        std::string line = ":" + hex2(static_cast<unsigned>(count)) +
                           hex2(static_cast<unsigned>(at >> 8)) + hex2(static_cast<unsigned>(at)) +
                           hex2(hex_data);
        for (std::size_t i = 0; i < count; ++i) {
            line += hex2(image[at + i]);
            sum += image[at + i];
        }
        // The checksum brings the sum of all the record's bytes to 0 modulo 256: a sum of 0x1E
        // gives E2, and a sum ending in 00 gives 0x100, printed as 00.
        text += line + hex2(0x100 - (sum & 0xFF)) + "\r\n";
    }
    return text + std::string(hex_end_record) + "\r\n";
}

// Works line by line and succeeds only on reaching an end record; text after that record is not
// looked at. On failure the image is left at full size and perhaps partly filled, so callers must
// not use it.
bool parse_intel_hex(std::string_view text, radio_image& image, std::string& error) {
    image.assign(radio_image_largest, 0xFF);
    // The line whose record gave each byte (0: none yet), to name both when two records give
    // the same byte.
    std::vector<int> given_by(radio_image_largest, 0);
    std::size_t size = 0;
    // Addresses in 64 bits: a base of up to 0xFFFF0000 plus a 16-bit offset plus a count
    // never wraps there, so one comparison with the image's end refuses all that lies beyond.
    std::uint64_t base = 0;
    std::vector<unsigned> bytes;
    int line = 0;
    while (!text.empty()) {
        ++line;
        const auto end = text.find('\n');
        std::string_view record = text.substr(0, end);
        // The last line may lack its line feed; the whole rest is then consumed, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!record.empty() && (record.back() == '\r' || record.back() == ' ')) record.remove_suffix(1);
        // Blank lines are skipped but already counted, so messages give the line number an editor
        // shows.
        if (record.empty()) continue;
        // Five bytes are the least a record has: count, two of address, type and checksum. The
        // indexing below relies on this test.
        if (record[0] != ':' || !hex_bytes(record.substr(1), bytes) || bytes.size() < 5) {
            error = line_fault(line, "Not An Intel HEX Record");
            return false;
        }
        const std::size_t count = bytes[0];
        if (count != bytes.size() - 5) {
            error = line_fault(line, "Record Length Does Not Match Its Data");
            return false;
        }
        unsigned sum = 0;
        for (unsigned b : bytes) sum += b;
        // The checksum byte is part of the sum, so an intact record adds up to a multiple of 256:
        // the end record gives 00+00+00+01+FF = 0x100.
        if ((sum & 0xFF) != 0) {
            error = line_fault(line, "Bad Checksum");
            return false;
        }
        const unsigned type = bytes[3];
        if (type == hex_end) {
            // Cuts the image just after the highest byte given; gaps below it stay FF.
            image.resize(size);
            return true;
        }
        if (type == hex_segment || type == hex_linear) {
            if (count != 2) {
                error = line_fault(line, "Record Type " + hex2(type) + " Must Hold 2 Bytes");
                return false;
            }
            const std::uint64_t value = bytes[4] << 8 | bytes[5];
            // The base holds for all later data records until another one replaces it. A value of
            // 0x0040 means 0x400 as a segment but 0x400000 as a linear base.
            base = type == hex_segment ? value << 4 : value << 16;
            continue;
        }
        // Start records say where a program begins to run, which means nothing for stored data;
        // they are still checked for length and checksum.
        if (type == hex_start_segment || type == hex_start_linear) continue;
        if (type != hex_data) {
            error = line_fault(line, "Unknown Record Type " + hex2(type));
            return false;
        }
        const std::uint64_t address = base + (bytes[1] << 8 | bytes[2]);
        // Sixteen bytes at 0x7F0 end exactly at 2048 and pass; at 0x7F8 they are refused before
        // anything is stored.
        if (address + count > radio_image_largest) {
            error = line_fault(line, "Data Beyond 2048 Bytes");
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = static_cast<std::size_t>(address) + i;
            if (given_by[at] != 0) {
                error = line_fault(line, "Overlaps The Data Of Line " + std::to_string(given_by[at]));
                return false;
            }
            given_by[at] = line;
            image[at] = static_cast<std::uint8_t>(bytes[4 + i]);
        }
        // An empty data record must not lengthen the image, whatever address it carries.
        if (count > 0) size = std::max<std::size_t>(size, static_cast<std::size_t>(address) + count);
    }
    error = "No End Record " + std::string(hex_end_record);
    return false;
}

std::string image_size_fault(std::size_t size) {
    if (is_radio_image_size(size)) return "";
    return std::to_string(size) + " Bytes, Not 1024..2048 In Steps Of 256";
}

std::string image_fault(const radio_image& image) {
    // The size comes first because a short image may have no byte at info_address to read.
    if (!is_radio_image_size(image.size())) return image_size_fault(image.size());
    if (image[info_address] != check_value)
        return "No Radio Set-Up, Byte 300 Is " + hex2(image[info_address]) + ", Not A5";
    return "";
}

// Raw bytes are taken at any length, even none, so only the HEX form can fail here.
bool image_of_file_bytes(std::string_view name, std::string_view bytes, radio_image& image,
                         std::string& error) {
    if (is_hex_name(name)) return parse_intel_hex(bytes, image, error);
    image.assign(bytes.begin(), bytes.end());
    return true;
}

// On success error is emptied. On a size or check byte fault the image has already been replaced
// by the file's contents.
bool image_from_file_bytes(const std::string& name, std::string_view bytes, radio_image& image,
                           std::string& error) {
    if (!image_of_file_bytes(name, bytes, image, error)) return false;
    error = image_fault(image);
    return error.empty();
}

std::string image_file_bytes(const std::string& name, const radio_image& image) {
    if (is_hex_name(name)) return intel_hex(image);
    return std::string(image.begin(), image.end());
}

// Decodes into a local plan and assigns it only once every record is good, so a failure leaves the
// caller's plan as it was. Channels beyond the capacity keep their blank_plan rows.
bool decode_image(const radio_image& image, channel_plan& plan, std::string& error) {
    channel_plan read = blank_plan();
    options_from_info_block(info_of(image), read.lcd_display, read.write_protect);
    const int capacity = image_capacity(image.size());
    for (int number = 0; number < capacity; ++number) {
        channel_row& row = read.rows[static_cast<std::size_t>(number)];
        if (decode_channel_row(record_of(image, number), number, row) == record_kind::invalid) {
            char text[80];
            std::snprintf(text, sizeof text, invalid_data_message, number);
            error = text;
            return false;
        }
    }
    plan = read;
    return true;
}

// Both refusals come before the first write, which is what leaves the image untouched on failure.
// Keep any new check above the copying.
bool encode_image(const channel_plan& plan, radio_image& image, std::string& error) {
    if (std::string unheld = unheld_channel_text(plan.rows); !unheld.empty()) {
        error = std::move(unheld);
        return false;
    }
    const int capacity = image_capacity(image.size());
    // Channels count from 0, so a 1024-byte image holds 0 to 19 and a filled channel 20 is refused
    // rather than silently dropped.
    for (int number = capacity; number < channel_count; ++number) {
        if (!holds_channel(plan.rows[static_cast<std::size_t>(number)])) continue;
        error = "Channel " + std::to_string(number) + " Lies Beyond The " +
                std::to_string(capacity) + " Channels Of A " + std::to_string(image.size()) +
                "-Byte Image";
        return false;
    }
    // The block is read from the image, changed and put back, so bytes that
    // options_into_info_block leaves alone survive.
    auto info = info_of(image);
    options_into_info_block(info, plan.lcd_display, plan.write_protect);
    std::copy(info.begin(), info.end(), image.begin() + info_address);
    for (int number = 0; number < capacity; ++number) {
        const channel_block block = encode_channel_row(plan.rows[static_cast<std::size_t>(number)]);
        std::copy(block.begin(), block.end(), image.begin() + calc_addr(number));
    }
    return true;
}

// The capacity is taken from the first image alone, so the second must be at least as long.
image_differences compare_images(const radio_image& radio, const radio_image& written) {
    image_differences found;
    found.lcd_display = radio[info_address + 2] != written[info_address + 2];
    found.write_protect = radio[info_address + 1] != written[info_address + 1];
    for (int number = 0; number < image_capacity(radio.size()); ++number)
        if (!same_record(record_of(radio, number), record_of(written, number)))
            found.channels.push_back(number);
    return found;
}

}  // namespace axt
