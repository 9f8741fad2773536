// EEPROM, the records: the memory map, the information block, the 8-byte channel record and
// its codec, and the retries. Every record and the information block reach the radio
// through the transfers below, the same for every link.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/eeprom_inner.h"
#include "axt/file.h"
#include "platform/kit/kit.h"
#include "platform/link/link.h"

namespace axt {

std::array<std::uint8_t, 16> info_block{};
std::uint16_t max_channel;
bool fast_transfers = false;

namespace {

constexpr int channels_per_page = 20;  // the records of one 256-byte block

// With the fast transfers a record comes in the largest piece the link reads, which brings
// the records after it with it; they are kept for the next records asked for while the
// memory they came from stays as it was (no write, no new choice of port since).
struct records_read_ahead {
    std::uint16_t first = 0;  // the EEPROM address of bytes[0]
    int length = 0;           // 0: nothing kept
    unsigned version = 0;     // memory_version() when they were read
    std::array<std::uint8_t, eeprom_block_size> bytes{};
};
records_read_ahead read_ahead;

void forget_read_ahead() { read_ahead.length = 0; }

bool read_ahead_holds(std::uint16_t address, int len) {
    return read_ahead.length > 0 && read_ahead.version == memory_version() && address >= read_ahead.first &&
           address + len <= read_ahead.first + read_ahead.length;
}

// ---- record fields -------------------------------------------------------------------------

std::uint8_t low_nibble(std::uint8_t b) { return b & 0x0F; }
std::uint8_t high_nibble(std::uint8_t b) { return static_cast<std::uint8_t>(b >> 4); }

// A text character as a record digit: its code minus that of '0', low four bits kept.
std::uint8_t digit_of(std::string_view text, std::size_t i) {
    const char c = i < text.size() ? text[i] : ' ';
    return static_cast<std::uint8_t>((static_cast<unsigned char>(c) - '0') & 0x0F);
}

// The whole megahertz of an offset text: the number that begins at character 1, read as
// the runtime's string-to-long conversion reads it.
long offset_whole_megahertz(std::string_view offset) {
    std::string rest = offset.size() > 1 ? std::string(offset.substr(1)) : std::string();
    return std::strtol(rest.c_str(), nullptr, 10);
}

// The record's four bits of offset megahertz: the whole megahertz modulo 16.
std::uint8_t offset_megahertz(std::string_view offset) {
    return static_cast<std::uint8_t>(static_cast<unsigned long>(offset_whole_megahertz(offset)) &
                                     0x0F);
}

unsigned fraction_units(unsigned hundreds, unsigned tens, unsigned select) {
    return 1000 * hundreds + 100 * tens + 25 * select;
}

// On the 12.5 kHz steps and not on the 5 kHz steps (units of 100 Hz).
bool needs_fine_step(unsigned units) { return units % 125 == 0 && units % 50 != 0; }
// On both steps: a multiple of 25 kHz.
bool on_both_steps(unsigned units) { return units % 125 == 0 && units % 50 == 0; }

char shift_sign(unsigned shift) {
    switch (shift) {
    case 1: return '-';
    case 2: return '+';
    default: return ' ';
    }
}

}  // namespace

bool read_twice(std::uint8_t* buf, std::uint16_t addr, int len) {
    return with_one_retry(fast_transfers ? piece_read : block_read, buf, addr, len);
}

// A fast piece that does not compare is written again byte by byte, as the normal Write does.
bool write_twice(const std::uint8_t* buf, std::uint16_t addr, int len) {
    if (!fast_transfers) return with_one_retry(block_write, buf, addr, len);
    for (int at = 0; at < len; at += piece_bytes) {
        const int n = std::min(piece_bytes, len - at);
        const auto a = static_cast<std::uint16_t>(addr + at);
        if (piece_write(buf + at, a, n) == 1) continue;
        if (!with_one_retry(block_write, buf + at, a, n)) return false;
    }
    return true;
}

// ---- memory map ----------------------------------------------------------------------------------

std::uint16_t calc_addr(int number) {
    const int page = 0x300 + 0x100 * (number / 20);
    const int place = number % 20;
    return static_cast<std::uint16_t>((page + 0x30 + 8 * place) & 0x7FF);
}

int parse_info_block() {
    bool valid = read_twice(info_block.data(), info_address, info_length);
    if (valid && info_block[0] != check_value)
        valid = block_read(info_block.data(), info_address, info_length) == 1 &&
                info_block[0] == check_value;
    if (!valid) {
        error_panel(not_responding_message);
        return 0;
    }
    int answering = 0;
    for (std::uint8_t slave : {0xA7, 0xA9, 0xAB, 0xAD, 0xAF})
        answering += eeprom_size_check(slave);
    if (answering > 0) max_channel = static_cast<std::uint16_t>(20 * answering);
    return 1;
}

// ---- channel records -----------------------------------------------------------------------------

record_kind decode_channel_block(const channel_block& b, channel_values& values) {
    if ((b[0] & 0x80) == 0) return record_kind::empty;

    const unsigned f100 = low_nibble(b[0]), f10 = high_nibble(b[1]), f1 = low_nibble(b[1]);
    const unsigned fk100 = high_nibble(b[2]), fk10 = low_nibble(b[2]);
    if (f100 > 9 || f10 > 9 || f1 > 9 || fk100 > 9 || fk10 > 9) return record_kind::invalid;

    const unsigned freq_select = (b[0] >> 4) & 0x03;
    const unsigned freq_mhz = 100 * f100 + 10 * f10 + f1;
    const unsigned freq_units = fraction_units(fk100, fk10, freq_select);
    if (!is_valid_frequency(static_cast<std::uint16_t>(freq_mhz),
                            static_cast<std::uint16_t>(freq_units)))
        return record_kind::invalid;

    const unsigned ok100 = high_nibble(b[4]), ok10 = low_nibble(b[4]);
    if (ok100 > 9 || ok10 > 9) return record_kind::invalid;
    const unsigned offset_select = (b[5] >> 4) & 0x03;
    if (fraction_units(ok100, ok10, offset_select) > 9999) return record_kind::invalid;

    const unsigned shift = b[6] & 0x03, ctcss = (b[6] >> 2) & 0x03;
    if (ctcss == 2 || shift == 3) return record_kind::invalid;
    if (b[7] > 49) return record_kind::invalid;

    std::snprintf(values.frequency, sizeof values.frequency, "%1.1u%1.1u%1.1u.%1.1u%1.1u", f100,
                  f10, f1, fk100, fk10);
    values.frequency_select = static_cast<int>(freq_select) + 1;
    std::snprintf(values.offset, sizeof values.offset, "%c%2.2u.%1.1u%1.1u", shift_sign(shift),
                  static_cast<unsigned>(low_nibble(b[5])), ok100, ok10);
    values.offset_select = static_cast<int>(offset_select) + 1;
    values.ctcss_select = ctcss == 0 ? 1 : ctcss == 1 ? 2 : 3;
    values.tone_select = b[7] + 1;
    return record_kind::channel;
}

channel_block encode_channel_block(std::string_view frequency, int frequency_select,
                                   std::string_view offset, int offset_select,
                                   int ctcss_select, int tone_select) {
    const unsigned f100 = digit_of(frequency, 0), f10 = digit_of(frequency, 1),
                   f1 = digit_of(frequency, 2), fk100 = digit_of(frequency, 4),
                   fk10 = digit_of(frequency, 5);
    const unsigned freq_select = static_cast<unsigned>(frequency_select - 1) & 0x03;
    const char sign = offset.empty() ? ' ' : offset[0];
    const unsigned shift = sign == ' ' ? 0 : sign == '-' ? 1 : 2;
    const unsigned ok100 = digit_of(offset, 4), ok10 = digit_of(offset, 5);
    const unsigned off_mhz = offset_megahertz(offset);
    const unsigned off_select = static_cast<unsigned>(offset_select - 1) & 0x03;
    const unsigned ctcss =
        ctcss_select == 3 ? 3 : static_cast<unsigned>(ctcss_select - 1) & 0x03;
    const unsigned tone = static_cast<unsigned>(tone_select - 1) & 0xFF;

    // A value that needs the 12.5 kHz step sets its own reference bit; the other value
    // follows it when it lies on a 25 kHz multiple, which both steps allow.
    const unsigned freq_units = fraction_units(fk100, fk10, freq_select);
    const unsigned off_units = fraction_units(ok100, ok10, off_select);
    bool refer_frq = needs_fine_step(freq_units);
    bool refer_offset = needs_fine_step(off_units);
    if (on_both_steps(freq_units) && refer_offset) refer_frq = true;
    if (on_both_steps(off_units) && refer_frq) refer_offset = true;

    channel_block b{};
    b[0] = static_cast<std::uint8_t>(0x80 | (refer_frq ? 0x40 : 0) | (freq_select << 4) | f100);
    b[1] = static_cast<std::uint8_t>((f10 << 4) | f1);
    b[2] = static_cast<std::uint8_t>((fk100 << 4) | fk10);
    b[3] = 0;
    b[4] = static_cast<std::uint8_t>((ok100 << 4) | ok10);
    b[5] = static_cast<std::uint8_t>((refer_offset ? 0x80 : 0) | (off_select << 4) | off_mhz);
    b[6] = static_cast<std::uint8_t>((ctcss << 2) | shift);
    b[7] = static_cast<std::uint8_t>(tone);
    return b;
}

int fetch_channel_block(int number, channel_block& block) {
    if (number < 0 || number >= radio_channels) return 0;
    const std::uint16_t address = calc_addr(number);
    const int size = static_cast<int>(block.size());
    if (!fast_transfers) return read_twice(block.data(), address, size) ? 1 : 0;
    if (!read_ahead_holds(address, size)) {
        // This record and those after it in its page of twenty, as far as one piece reaches.
        const int left_in_page = channels_per_page - number % channels_per_page;
        const int records = std::clamp(largest_read_piece() / size, 1, left_in_page);
        read_ahead.first = address;
        read_ahead.length = records * size;
        read_ahead.version = memory_version();
        if (!read_twice(read_ahead.bytes.data(), address, read_ahead.length)) {
            forget_read_ahead();
            return 0;
        }
    }
    std::copy_n(read_ahead.bytes.begin() + (address - read_ahead.first), size, block.begin());
    return 1;
}

record_kind decode_channel_row(const channel_block& block, int number, channel_row& row) {
    channel_values values;
    const record_kind kind = decode_channel_block(block, values);
    if (kind == record_kind::channel)
        merge_channel(row.data(), number, values.frequency, values.frequency_select,
                      values.offset, values.offset_select, values.ctcss_select,
                      values.tone_select);
    return kind;
}

channel_block encode_channel_row(const channel_row& row) {
    if (!holds_channel(row)) return channel_block{};  // an empty channel: used 0, every other bit 0
    // A column split_channel does not recognise keeps these, a plain simplex channel.
    char frequency[9] = "000.0000";
    char offset[9] = " 00.0000";
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    split_channel(row.data(), frequency, frequency_select, offset, offset_select, ctcss_select,
                  tone_select);
    return encode_channel_block(std::string_view(frequency, 8), frequency_select,
                                std::string_view(offset, 8), offset_select, ctcss_select,
                                tone_select);
}

bool same_record(const channel_block& a, const channel_block& b) {
    constexpr std::uint8_t used = 0x80;
    return a == b || ((a[0] & used) == 0 && (b[0] & used) == 0);
}

namespace {

// Whether a row and the row its record gives back hold the same in columns [first, last).
bool same_columns(const channel_row& a, const channel_row& b, std::size_t first,
                  std::size_t last) {
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(first),
                      a.begin() + static_cast<std::ptrdiff_t>(last),
                      b.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

// The record is decoded again as a Read would, so "held" means exactly what a Read of the
// written radio gives back. The record's four bits of offset megahertz make an offset of
// 16 MHz or more the case an operator meets; the rest are rows no reader of this program
// makes, refused all the same.
const char* unheld_row_message(const channel_row& row) {
    if (!holds_channel(row)) return nullptr;
    constexpr std::size_t offset_first = 22, offset_length = 8;
    constexpr std::size_t values_first = 10;  // the number before it is no part of the record
    channel_row back{};
    if (decode_channel_row(encode_channel_row(row), 0, back) == record_kind::channel &&
        same_columns(row, back, values_first, row_length))
        return nullptr;
    const std::string_view offset(row.data() + offset_first, offset_length);
    if (!same_columns(row, back, offset_first, offset_first + offset_length) &&
        offset_whole_megahertz(offset) > 15)
        return offset_too_large_message;
    return unheld_value_message;
}

int first_unheld_channel(const std::array<channel_row, channel_count>& rows) {
    for (int i = 0; i < channel_count; ++i)
        if (unheld_row_message(rows[static_cast<std::size_t>(i)]) != nullptr) return i;
    return -1;
}

std::string unheld_channel_text(const std::array<channel_row, channel_count>& rows) {
    const int number = first_unheld_channel(rows);
    if (number < 0) return "";
    return with_number(unheld_row_message(rows[static_cast<std::size_t>(number)]), number);
}

void options_from_info_block(const std::array<std::uint8_t, info_length>& block, int& lcd,
                             int& protect) {
    lcd = block[2] == 0x96 ? 1 : 2;
    protect = block[1] == 0x5A ? 1 : 2;
}

void options_into_info_block(std::array<std::uint8_t, info_length>& block, int lcd, int protect) {
    block[2] = lcd == 1 ? 0x96 : 0x00;
    block[1] = protect == 2 ? 0x00 : 0x5A;
}

int store_channel_block(int number, const channel_block& block) {
    if (number < 0 || number >= radio_channels) return 0;
    if (!write_twice(block.data(), calc_addr(number), static_cast<int>(block.size()))) {
        diagnostic_error(write_failed_message, number);
        show_link_fault();
        return 0;
    }
    return 1;
}

int channel_at_address(std::size_t address) {
    for (int channel = 0; channel < radio_channels; ++channel) {
        const std::size_t first = calc_addr(channel);
        if (address >= first && address < first + sizeof(channel_block)) return channel;
    }
    return -1;
}

void show_link_fault() {
    if (transfer_link == nullptr) return;
    if (const std::string fault = transfer_link->fault(); !fault.empty()) error_panel(fault);
}

namespace {

// What failed at the address: the information block, the channel whose record holds it, or
// the address itself.
void show_what_failed_at(std::size_t address) {
    if (address >= info_address && address < info_address + info_length) {
        error_panel(info_write_failed_message);
        return;
    }
    if (const int channel = channel_at_address(address); channel >= 0) {
        diagnostic_error(write_failed_message, channel);
        return;
    }
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, write_failed_address_format, address);
#pragma GCC diagnostic pop
    error_panel(text);
}

}  // namespace

void show_write_failed(std::size_t address) {
    show_what_failed_at(address);
    show_link_fault();
}

std::vector<std::uint16_t> pages_holding(bool info, const std::vector<int>& channels) {
    std::vector<std::uint16_t> pages;
    const auto page_of = [](std::size_t address) { return static_cast<std::uint16_t>(address & ~(page_bytes - 1u)); };
    if (info) pages.push_back(page_of(info_address));
    for (const int channel : channels)
        if (channel >= 0 && channel < radio_channels) pages.push_back(page_of(calc_addr(channel)));
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

pages_outcome write_pages(const std::vector<std::uint8_t>& image, const std::vector<std::uint16_t>& pages,
                          const std::function<bool(std::uint16_t)>& keep_going) {
    bool say_eight_byte_pages = !eight_byte_pages();
    for (std::size_t first = 0; first < pages.size();) {
        // The run: the pages that follow one another without a gap inside one block.
        std::size_t end = first + 1;
        while (end < pages.size() && pages[end] == pages[end - 1] + page_bytes &&
               pages[end] / eeprom_block_size == pages[first] / eeprom_block_size)
            ++end;
        const std::uint16_t address = pages[first];
        const int length = static_cast<int>(end - first) * page_bytes;
        int failed_at = address;
        const bool in_image = address + static_cast<std::size_t>(length) <= image.size();
        const int written = in_image ? page_run_write(image.data() + address, address, length, failed_at) : 0;
        if (say_eight_byte_pages && eight_byte_pages()) {
            error_panel(eight_byte_pages_notice);
            say_eight_byte_pages = false;
        }
        if (written != 1) {
            show_write_failed(static_cast<std::size_t>(failed_at));
            return pages_outcome::failed;
        }
        first = end;
        if (!keep_going(static_cast<std::uint16_t>(address + length)) && first < pages.size())
            return pages_outcome::stopped;
    }
    return pages_outcome::written;
}

int read_channel(int number) {
    if (number < 0 || number >= radio_channels) return 0;
    channel_block block{};
    if (!fetch_channel_block(number, block)) {
        diagnostic_error(read_failed_message, number);
        show_link_fault();
        return 0;
    }
    channel_row row{};
    switch (decode_channel_row(block, number, row)) {
    case record_kind::empty:
        return 1;
    case record_kind::invalid:
        diagnostic_error(invalid_data_message, number);
        return 0;
    case record_kind::channel:
        break;
    }
    channel_list[number] = row;
    return 1;
}

int write_channel(int number) {
    if (number < 0 || number >= radio_channels) return 0;
    return store_channel_block(number, encode_channel_row(channel_list[number]));
}

}  // namespace axt
