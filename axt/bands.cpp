// The allowed bands: the user's bands file or --allow, read into ranges of 100 Hz, and the
// channels of a table whose transmit frequency lies outside them.
#include "axt/bands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "axt/channel.h"
#include "axt/config.h"
#include "axt/file.h"
#include "platform/kit/kit.h"
#include "platform/os/escape.h"
#include "platform/pc/pc.h"

namespace axt {

namespace {

constexpr const char* config_variable = "XDG_CONFIG_HOME";
constexpr const char* config_fallback = ".config";
constexpr std::string_view bands_name = "bands";
constexpr std::string_view allow_source = "--allow";
// The largest text parse_megahertz accepts, 9999.9999, comes to 99999999 of these units, so a
// frequency fits even a 32-bit long.
constexpr long units_per_mhz = 10000;  // of 100 Hz
constexpr int decimals = 4;

constexpr const char* form_reason = "expecting MHz-MHz, such as 144-148 or 430.000-440.000";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    // A carriage return counts as blank so that a bands file with CR LF line ends reads like one
    // with LF alone.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A frequency in MHz ("144", "430.000", "145.6250") as 100 Hz units; false with why.
bool parse_megahertz(std::string_view text, long& value, std::string& error) {
    text = trimmed(text);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // A text without a point, such as "144", is all whole part with an empty fraction. The point
    // is remembered separately so that "144." is refused below, while "144" passes; ".5" is
    // refused for its empty whole part.
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const bool digits_only = std::all_of(whole.begin(), whole.end(), is_digit) &&
                             std::all_of(fraction.begin(), fraction.end(), is_digit);
    if (whole.empty() || !digits_only || (point != std::string_view::npos && fraction.empty())) {
        error = form_reason;
        return false;
    }
    // No radio goes near 10 GHz; the bound keeps the sum below from overflowing.
    if (whole.size() > 4) {
        error = "a frequency of more than 9999 MHz";
        return false;
    }
    // Digits past the fourth pass when they are zeros: "145.62500" is taken, "145.62505" is not,
    // since rounding it would move the edge of a band unseen.
    if (fraction.size() > decimals &&
        fraction.find_first_not_of('0', decimals) != std::string_view::npos) {
        error = "a frequency finer than 100 Hz (four decimals of MHz)";
        return false;
    }
    value = 0;
    for (const char c : whole) value = value * 10 + (c - '0');
    // A short fraction is filled with zeros on the right: "145.625" gives fine = 6250 and so
    // 1456250, the same value as "145.6250".
    long fine = 0;
    for (int i = 0; i < decimals; ++i)
        fine = fine * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[i] - '0' : 0);
    value = value * units_per_mhz + fine;
    return true;
}

// The ranges of --allow: comma-separated, each as a line of the file.
bool parse_allow(std::string_view text, std::vector<band>& ranges, std::string& error) {
    int number = 0;
    while (true) {
        ++number;
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        band range;
        // An empty item is refused by parse_band, so an empty text fails as range 1 and "144-148,"
        // fails as range 2. Ranges before the bad one are already in the vector by then;
        // load_bands clears them.
        if (std::string why; !parse_band(item, range, why)) {
            error = std::string(allow_source) + ", range " + std::to_string(number) + ": \"" +
                    escape_controls(trimmed(item)) + "\": " + why;
            return false;
        }
        ranges.push_back(range);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

bool load_bands_file(band_set& bands, std::string& error) {
    const std::string path = bands_file_path();
    // No file: no bands. A link that leads nowhere is a file that cannot be read.
    struct stat st {};
    // Other lstat errors, such as a folder that may not be searched, go on to the read and are
    // reported there. Taking them for a missing file would lift the limits silently.
    if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
    std::string text;
    dos_read_fault fault;
    if (!dos_read_bytes_exactly(path, text, fault)) {
        error = escape_controls(path) + ": cannot read the bands file (" + fault.reason + ")";
        return false;
    }
    if (std::string why; !parse_bands_text(text, bands.ranges, why)) {
        error = escape_controls(path) + ", " + why;
        return false;
    }
    // Set after the whole text has parsed, because first_row_outside takes an absent set as
    // permission for every channel.
    bands.present = true;
    bands.source = path;
    return true;
}

}  // namespace

std::string bands_file_path() {
    return program_folder_path(config_variable, config_fallback, bands_name);
}

bool parse_band(std::string_view text, band& range, std::string& error) {
    // The first dash divides the two ends. A second one falls into the high half, where it is no
    // digit and the range is refused; that also rules out negative frequencies.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || trimmed(text).empty()) {
        error = form_reason;
        return false;
    }
    band parsed;
    if (!parse_megahertz(text.substr(0, dash), parsed.low, error) ||
        !parse_megahertz(text.substr(dash + 1), parsed.high, error))
        return false;
    // Equal ends are allowed: "145.5-145.5" is a band of one frequency.
    if (parsed.low > parsed.high) {
        error = "the low end above the high end";
        return false;
    }
    range = parsed;
    return true;
}

bool parse_bands_text(std::string_view text, std::vector<band>& ranges, std::string& error) {
    // Ranges are gathered here and appended to the caller's once every line has parsed, so a
    // failure leaves the caller's vector as it was.
    std::vector<band> found;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number in a message agrees with what an
        // editor shows.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline takes all the remaining text with it; this is what ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The comment is cut off before trimming, so the blanks between a range and its "#" go as
        // well.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        band range;
        if (std::string why; !parse_band(line, range, why)) {
            error = "line " + std::to_string(number) + ": \"" + escape_controls(line) + "\": " + why;
            return false;
        }
        found.push_back(range);
    }
    if (found.empty()) {
        error = "no band listed (a file that allows nothing is taken for a mistake)";
        return false;
    }
    ranges.insert(ranges.end(), found.begin(), found.end());
    return true;
}

bool load_bands(const std::string* allow, band_set& bands, std::string& error) {
    // A given --allow replaces the bands file entirely; the file is not even looked for. The set
    // is emptied first, so after a failure present is false, just as when no file exists: callers
    // must test the result, not present alone.
    bands = band_set{};
    if (allow == nullptr) return load_bands_file(bands, error);
    if (!parse_allow(*allow, bands.ranges, error)) {
        bands.ranges.clear();
        return false;
    }
    bands.present = true;
    bands.source = allow_source;
    return true;
}

long transmit_frequency(const channel_row& row) {
    if (!holds_channel(row)) return -1;
    // split_channel leaves a buffer alone when its column is blank, so these zeros are what lets
    // an empty offset be recognised below.
    char frequency[9] = {}, offset[9] = {};
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    split_channel(row.data(), frequency, frequency_select, offset, offset_select, ctcss_select,
                  tone_select);
    if (!convert_frequency(frequency)) return -1;
    // The result travels through the shared fmhz, fkhz, omhz, okhz and osign, so a call overwrites
    // whatever an earlier conversion left there. A row of "145.6250" with "-00.6000" gives 1456250
    // - 6000 = 1450250.
    const long receive = fmhz * units_per_mhz + fkhz;
    if (offset[0] == '\0') return receive;  // a blank offset: zero
    if (!convert_offset(offset)) return -1;
    const long shift = omhz * units_per_mhz + okhz;
    return osign == '-' ? receive - shift : receive + shift;
}

bool transmits_inside(const band_set& bands, long transmit) {
    // The test for a negative value covers both the -1 of an unreadable row and an offset larger
    // than the receive frequency. With no ranges nothing is inside.
    return transmit >= 0 && std::any_of(bands.ranges.begin(), bands.ranges.end(), [&](const band& b) {
               return transmit >= b.low && transmit <= b.high;
           });
}

int first_row_outside(const band_set& bands, const std::array<channel_row, channel_count>& rows) {
    if (!bands.present) return -1;
    for (int i = 0; i < channel_count; ++i) {
        const channel_row& row = rows[static_cast<std::size_t>(i)];
        // A filled row whose texts do not convert counts as outside, so a damaged row stops a
        // write instead of slipping past the check. The index returned is from 0, as the rows are
        // numbered.
        if (holds_channel(row) && !transmits_inside(bands, transmit_frequency(row))) return i;
    }
    return -1;
}

int first_channel_outside(const band_set& bands) { return first_row_outside(bands, channel_list); }

std::string megahertz_text(long frequency) {
    char text[32];
    // The remainder keeps its leading zeros: 1450250 prints as "145.0250", not "145.250". Expects
    // a frequency of zero or more.
    std::snprintf(text, sizeof text, "%ld.%04ld", frequency / units_per_mhz,
                  frequency % units_per_mhz);
    return text;
}

std::string band_text(const band& range) {
    return megahertz_text(range.low) + "-" + megahertz_text(range.high);
}

std::string outside_bands_text(int channel) { return with_number(outside_bands_message, channel); }

int write_inside_bands() {
    band_set bands;
    std::string error;
    // An unusable file refuses the write, unlike a missing one, which load_bands reports as
    // success with no bands present.
    if (!load_bands(nullptr, bands, error)) {
        error_panel(bands_file_fault_message);
        return 0;
    }
    if (const int outside = first_channel_outside(bands); outside >= 0)
        return diagnostic_error(outside_bands_message, outside);
    return 1;
}

}  // namespace axt
