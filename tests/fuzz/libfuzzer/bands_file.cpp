// The bands file and --allow: any text gives ranges whose low end is at most the high end, or
// an error naming the line (or range) with no control character in it.
#include <cstdint>
#include <string>
#include <vector>

#include "axt/bands.h"

namespace {

bool has_control(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

void check_ranges(const std::vector<axt::band>& ranges) {
    if (ranges.empty()) __builtin_trap();
    for (const axt::band& b : ranges)
        if (b.low < 0 || b.low > b.high) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<axt::band> ranges;
    std::string error;
    if (axt::parse_bands_text(text, ranges, error))
        check_ranges(ranges);
    else if (!ranges.empty() || (error.rfind("line ", 0) != 0 && error.rfind("no band", 0) != 0) ||
             has_control(error))
        __builtin_trap();

    axt::band_set bands;
    if (axt::load_bands(&text, bands, error)) {
        check_ranges(bands.ranges);
        if (!bands.present || bands.source != "--allow") __builtin_trap();
    } else if (bands.present || error.rfind("--allow, range ", 0) != 0 || has_control(error)) {
        __builtin_trap();
    }
    return 0;
}
