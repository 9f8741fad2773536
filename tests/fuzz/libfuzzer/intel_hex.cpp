// Intel HEX: whatever the records say, reading them ends with a fault or with an image of at
// most 2048 bytes holding every data record's bytes at its address.
//
// The first byte chooses the form of the rest. Even: the file's text as it stands. Odd:
// records, each as a type, a 16-bit address, a count and that many data bytes, written out
// as text with the length and checksum they need. A mutation of the text almost always
// breaks a checksum and stops the reader there; a mutation of the records reaches the
// extended addresses, lengths and overlaps behind it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "axt/image.h"
#include "tests/support/radio_files.h"

namespace {

struct hex_record {
    unsigned type, address;
    std::vector<std::uint8_t> data;
};

std::vector<hex_record> records_of(const std::uint8_t* data, std::size_t size) {
    std::vector<hex_record> records;
    std::size_t at = 0;
    while (at + 4 <= size) {
        hex_record r{data[at] % 8u, static_cast<unsigned>(data[at + 1] << 8 | data[at + 2]), {}};
        std::size_t count = data[at + 3] % 32u;
        at += 4;
        if (count > size - at) count = size - at;
        r.data.assign(data + at, data + at + count);
        at += count;
        records.push_back(std::move(r));
    }
    return records;
}

std::string text_of(const std::vector<hex_record>& records) {
    std::string text;
    for (const hex_record& r : records)
        text += testing_support::intel_hex_record(r.type, r.address, r.data) + "\r\n";
    return text;
}

// Where each data record before the end record put its bytes, as the records' own
// arithmetic says: the extended address (type 02: times 16, type 04: times 65536) plus the
// record's address, in 64 bits.
bool holds_every_record(const std::vector<hex_record>& records, const axt::radio_image& image) {
    std::uint64_t base = 0;
    for (const hex_record& r : records) {
        if (r.type == 1) return true;
        if (r.type == 2 || r.type == 4) {
            const std::uint64_t value = r.data.size() == 2 ? (r.data[0] << 8 | r.data[1]) : 0;
            base = r.type == 2 ? value << 4 : value << 16;
        } else if (r.type == 0) {
            for (std::size_t i = 0; i < r.data.size(); ++i) {
                const std::uint64_t at = base + r.address + i;
                if (at >= image.size() || image[at] != r.data[i]) return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool as_records = data[0] % 2 == 1;
    const std::vector<hex_record> records = as_records ? records_of(data + 1, size - 1)
                                                       : std::vector<hex_record>{};
    const std::string text = as_records ? text_of(records)
                                        : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    axt::radio_image image;
    std::string error;
    if (!axt::parse_intel_hex(text, image, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (image.size() > 2048) __builtin_trap();
    if (as_records && !holds_every_record(records, image)) __builtin_trap();
    return 0;
}
