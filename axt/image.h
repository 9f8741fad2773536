// Radio images: the raw EEPROM contents a clip programmer reads and writes, as raw bytes or
// as Intel HEX. A plan is taken from an image as a radio Read takes it from the radio, and
// put into one as a Write puts it into the radio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "axt/plan.h"

namespace axt {

using radio_image = std::vector<std::uint8_t>;

// A name that ends in ".bin" or ".hex" (any case) is an image; ".hex" is Intel HEX.
bool is_image_name(std::string_view name);
bool is_hex_name(std::string_view name);

// The channels a radio with an image of this size holds: 20 for each of its blocks 3..7.
int image_capacity(std::size_t size);

// The image a file's bytes hold (Intel HEX when the name says so), checked as a Read checks
// a radio: false with the message, naming the file, in error.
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
// the message naming the file.
std::string image_fault(const std::string& name, const radio_image& image);

// The table and options a Read of a radio holding the image gives (image_fault empty);
// false with the Read's message ("Invalid Data; Channel 5") in error.
bool decode_image(const radio_image& image, channel_plan& plan, std::string& error);
// Puts the plan into the image (image_fault empty) as a Write would, keeping every byte a
// Write keeps; false, the image untouched, with the message in error when a filled channel
// lies beyond the image's capacity.
bool encode_image(const channel_plan& plan, radio_image& image, std::string& error);

}  // namespace axt
