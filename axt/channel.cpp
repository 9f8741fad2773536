#include "axt/axt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/kit/kit.h"

namespace axt {

std::array<channel_row, channel_count> channel_list{};
const std::array<const char*, 50> tone_list{
    " 67.0", " 69.3", " 71.9", " 74.4", " 77.0", " 79.7", " 82.5", " 85.4", " 88.5", " 91.5",
    " 94.8", " 97.4", "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};

std::uint16_t fmhz, fkhz, omhz, okhz;
char osign = '+';

namespace {

// Row layouts; "\xB3" is the code page 437 vertical line between the columns.
constexpr const char* blank_row_format = "  %3.3d   \xB3           \xB3          \xB3       \xB3      ";
constexpr const char* filled_row_format =
    "  %3.3d   \xB3 %6.6s%2.2s  \xB3 %6.6s%2.2s \xB3 %-5.5s \xB3 %5.5s";

constexpr std::array<std::string_view, 4> suffix_texts{"00", "25", "50", "75"};

// A row as the steps of split_channel read it: always 46 characters, so a short or
// unterminated text from a damaged source can never be read past its end.
using row_text = std::array<char, row_length>;

row_text padded_row(const char* channel) {
    row_text row;
    row.fill(' ');
    const std::size_t length = strnlen(channel, row_length);
    std::copy_n(channel, length, row.begin());
    return row;
}

std::string_view row_part(const row_text& row, std::size_t pos, std::size_t len) {
    return std::string_view(row.data() + pos, len);
}

void take_suffix(std::string_view suffix, int& select) {
    const auto found = std::find(suffix_texts.begin(), suffix_texts.end(), suffix);
    if (found != suffix_texts.end()) select = static_cast<int>(found - suffix_texts.begin()) + 1;
}

const char* suffix_text(int select) {
    static constexpr std::array<const char*, 4> texts{"00", "25", "50", "75"};
    return select >= 1 && select <= 4 ? texts[static_cast<std::size_t>(select - 1)] : "??";
}

const char* ctcss_text(int select) {
    switch (select) {
        case 1: return "None";
        case 2: return "Tone";
        case 3: return "T/TSQ";
        default: return "?????";
    }
}

const char* tone_text(int ctcss_select, int tone_select) {
    if (ctcss_select == 1) return "None ";
    // Outside 1..50 the caller broke its contract; show that rather than read past the table.
    if (tone_select < 1 || tone_select > static_cast<int>(tone_list.size())) return "?????";
    return tone_list[static_cast<std::size_t>(tone_select - 1)];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The integer part of a frequency or offset text: at most max_value / 10 before each digit
// is added, so leading zeros are free and significant digits are limited.
bool convert_integer(const char*& p, std::uint16_t& value, unsigned max_value) {
    while (*p != '\0' && *p != '.') {
        if (value * 10u > max_value) return false;
        if (!is_digit(*p)) return false;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
        ++p;
    }
    return true;
}

// The full stop, if there, and exactly four fraction digits; what follows is not examined.
bool convert_fraction(const char* p, std::uint16_t& value) {
    if (*p == '.') ++p;
    unsigned kpos = 1000;
    for (int i = 0; i < 4; ++i, ++p, kpos /= 10) {
        if (!is_digit(*p)) return false;
        value = static_cast<std::uint16_t>(value + static_cast<unsigned>(*p - '0') * kpos);
    }
    return true;
}

// The slots are fixed 47-byte buffers, so replacing a row needs no allocation and can
// never leave a slot without a row.
void write_blank_row(int number) {
    std::snprintf(channel_list[static_cast<std::size_t>(number)].data(), row_length + 1,
                  blank_row_format, number);
}

// Writes a normalised 8-character text into a caller's 9-byte buffer. The checks before it
// bound both numbers, so the text always fits; the wider scratch buffer only keeps the
// formatting provably in bounds.
void format_value(char* formatted, const char* format, char sign, std::uint16_t mhz,
                  std::uint16_t khz) {
    std::array<char, 32> text{};
    if (sign != '\0')
        std::snprintf(text.data(), text.size(), format, sign, unsigned{mhz}, unsigned{khz});
    else
        std::snprintf(text.data(), text.size(), format, unsigned{mhz}, unsigned{khz});
    std::copy_n(text.data(), 8, formatted);
    formatted[8] = '\0';
}

}  // namespace

// ---- the table ------------------------------------------------------------------------

void new_channel_list() {
    for (int n = 0; n < channel_count; ++n) write_blank_row(n);
    is_saved = 1;
}

int is_blank_channel_list() {
    return std::all_of(channel_list.begin(), channel_list.end(),
                       [](const channel_row& row) { return row[10] == ' '; })
               ? 1
               : 0;
}

void split_channel(const char* channel, char* frequency, int& frequency_select, char* offset,
                   int& offset_select, int& ctcss_select, int& tone_select) {
    const row_text row = padded_row(channel);
    if (row[10] != ' ') {
        std::copy_n(row.data() + 10, 8, frequency);
        frequency[8] = '\0';
    }
    take_suffix(row_part(row, 16, 2), frequency_select);
    // Position 22 holds the sign, a blank for a zero offset.
    if (row[23] != ' ') {
        std::copy_n(row.data() + 22, 8, offset);
        offset[8] = '\0';
    }
    take_suffix(row_part(row, 28, 2), offset_select);

    if (row_part(row, 33, 4) == "None") ctcss_select = 1;
    else if (row_part(row, 33, 4) == "Tone") ctcss_select = 2;
    else if (row_part(row, 33, 5) == "T/TSQ") ctcss_select = 3;

    if (row_part(row, 41, 4) == "None") {
        tone_select = 1;
        return;
    }
    const std::string_view tone = row_part(row, 41, 5);
    for (std::size_t i = 0; i < tone_list.size(); ++i) {
        if (tone == tone_list[i]) {
            tone_select = static_cast<int>(i) + 1;
            return;
        }
    }
}

void merge_channel(char* channel, int number, const char* frequency, int frequency_select,
                   const char* offset, int offset_select, int ctcss_select, int tone_select) {
    std::snprintf(channel, row_length + 1, filled_row_format, number, frequency,
                  suffix_text(frequency_select), offset, suffix_text(offset_select),
                  ctcss_text(ctcss_select), tone_text(ctcss_select, tone_select));
}

// ---- frequency, offset and combination rules ------------------------------------------

int is_valid_frequency(std::uint16_t mhz, std::uint16_t khz) {
    if (mhz < 10 || mhz > 999 || khz > 9999) return 0;
    return khz % 125 == 0 || khz % 50 == 0 ? 1 : 0;
}

int convert_frequency(const char* frequency) {
    fmhz = 0;
    fkhz = 0;
    const char* p = frequency;
    if (!convert_integer(p, fmhz, 999)) return 0;
    return convert_fraction(p, fkhz) ? 1 : 0;
}

int convert_offset(const char* offset) {
    omhz = 0;
    okhz = 0;
    osign = '+';
    const char* p = offset;
    if (*p == ' ' || *p == '-' || *p == '+') osign = *p++;
    if (!convert_integer(p, omhz, 99)) return 0;
    return convert_fraction(p, okhz) ? 1 : 0;
}

int validate_both(std::uint16_t frq_mhz, std::uint16_t frq_khz, char offset_sign,
                  std::uint16_t off_mhz, std::uint16_t off_khz) {
    if (off_mhz == 0 && off_khz == 0) return 1;
    // Unsigned 16-bit on purpose: a transmit frequency below zero wraps and fails the range.
    if (offset_sign == '-') {
        if (frq_khz < off_khz) {
            frq_mhz = static_cast<std::uint16_t>(frq_mhz - 1);
            frq_khz = static_cast<std::uint16_t>(frq_khz + 10000);
        }
        frq_mhz = static_cast<std::uint16_t>(frq_mhz - off_mhz);
        frq_khz = static_cast<std::uint16_t>(frq_khz - off_khz);
    } else {
        frq_khz = static_cast<std::uint16_t>(frq_khz + off_khz);
        if (frq_khz > 9999) {
            frq_khz = static_cast<std::uint16_t>(frq_khz - 10000);
            frq_mhz = static_cast<std::uint16_t>(frq_mhz + 1);
        }
        frq_mhz = static_cast<std::uint16_t>(frq_mhz + off_mhz);
    }
    return is_valid_frequency(frq_mhz, frq_khz);
}

int validate_frequency(const char* frequency, const char* offset, char* formatted) {
    if (!convert_frequency(frequency)) {
        error_panel("Expecting [<digit>]<digit><digit>.<digit><digit><digit><digit>");
        return 0;
    }
    if (!is_valid_frequency(fmhz, fkhz)) {
        error_panel("Range: 10.0000-999.9950 in 5/12.5KHz Steps");
        return 0;
    }
    convert_offset(offset);
    if (!validate_both(fmhz, fkhz, osign, omhz, okhz)) {
        error_panel("Frequency/Offset Combination Invalid");
        return 0;
    }
    format_value(formatted, "%3.3u.%4.4u", '\0', fmhz, fkhz);
    return 1;
}

int validate_offset(const char* frequency, const char* offset, char* formatted) {
    if (!convert_offset(offset)) {
        error_panel("Expecting \"+\",\"-\",\" \"[<digit>]<digit>.<digit><digit><digit><digit>");
        return 0;
    }
    if (omhz > 15 || okhz > 9999) {
        error_panel("Range: -15.9950 to +15.9950");
        return 0;
    }
    if (omhz == 0 && okhz == 0) osign = ' ';
    convert_frequency(frequency);
    if (!validate_both(fmhz, fkhz, osign, omhz, okhz)) {
        error_panel("Frequency/Offset Combination Invalid");
        return 0;
    }
    format_value(formatted, "%c%2.2u.%4.4u", osign, omhz, okhz);
    return 1;
}

void edit_channel(int) {}
void blank_channel(int) {}
int channel_panel(int, char*, int&, char*, int&, int&, int&) { return 0; }

}  // namespace axt
