// Radio images: the raw EEPROM contents a clip programmer reads and writes, as raw bytes or
// as Intel HEX. A plan is taken from an image as a radio Read takes it from the radio, and
// put into one as a Write puts it into the radio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "axt/eeprom.h"
#include "axt/plan.h"

namespace axt {

using radio_image = std::vector<std::uint8_t>;

// A name that ends in ".bin" or ".hex" (any case) is an image; ".hex" is Intel HEX.
bool is_image_name(std::string_view name);
bool is_hex_name(std::string_view name);

// The channels a radio with an image of this size holds: 20 for each of its blocks 3..7.
int image_capacity(std::size_t size);
// An image of the size a radio of that many channels has (blocks 0 to 2 and one for each 20;
// with none, up to the end of the information block), every byte FF.
radio_image image_for_capacity(int channels);

// The image a file's bytes hold: Intel HEX when the name says so, else the raw bytes; not
// checked further. False with the HEX fault ("Line 3: Bad Checksum") in error.
bool image_of_file_bytes(std::string_view name, std::string_view bytes, radio_image& image,
                         std::string& error);
// The image a file's bytes hold (as image_of_file_bytes), checked as a Read checks a radio:
// false with the message in error (the file not named: whoever shows it does).
bool image_from_file_bytes(const std::string& name, std::string_view bytes, radio_image& image,
                           std::string& error);
// The bytes of the file for an image: raw, or Intel HEX when the name says so.
std::string image_file_bytes(const std::string& name, const radio_image& image);

// Intel HEX: 16 data bytes a record, then the end record; CR LF line ends.
std::string intel_hex(const radio_image& image);
// The bytes the records give, 0xFF where none does; false with "Line N: ..." in error. Data
// beyond 2048 bytes (whatever the extended address) and a byte two records give are refused,
// the second record's line named.
bool parse_intel_hex(std::string_view text, radio_image& image, std::string& error);

// The size and the check byte a Read or Write requires: empty when the image has both, else
// the message.
std::string image_fault(const radio_image& image);
// "1000 Bytes, Not 1024..2048 In Steps Of 256" for a size no radio has; empty otherwise.
std::string image_size_fault(std::size_t size);

// The table and options a Read of a radio holding the image gives (image_fault empty);
// false with the Read's message ("Invalid Data; Channel 5") in error.
bool decode_image(const radio_image& image, channel_plan& plan, std::string& error);
// Puts the plan into the image (image_fault empty) as a Write would, keeping every byte a
// Write keeps; false, the image untouched, with the message in error when a channel cannot be
// held exactly (unheld_channel_text) or a filled channel lies beyond the image's capacity.
// The one routine that says which bytes a Write leaves: the radio commands compare and write
// what it gives.
bool encode_image(const channel_plan& plan, radio_image& image, std::string& error);

// Channel number's record in an image of its capacity.
channel_block record_of(const radio_image& image, int number);

// Where a radio's image differs from the image a Write would leave (the same size): the
// information block's option bytes, and the channels whose records say different things
// (same_record), in ascending order.
struct image_differences {
    bool lcd_display = false;    // byte 2 of the information block
    bool write_protect = false;  // byte 1
    std::vector<int> channels;
};
image_differences compare_images(const radio_image& radio, const radio_image& written);

}  // namespace axt
