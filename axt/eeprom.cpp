// EEPROM: the radio link. The two-wire bus is bit-banged on two data-register bits of a
// printer port, or the port is an I2C adapter that moves whole transfers; either way every
// byte travels in a transaction of its own, and every write is read back, unless the fast
// pieces are asked for. The commands Read, Write and Information sit on top, the same for
// both links.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "axt/channel.h"
#include "axt/file.h"
#include "axt/keyin.h"
#include "axt/main.h"
#include "axt/backup.h"
#include "platform/lpt/lpt.h"
#include "platform/os/monotonic.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/keys.h"
#include "platform/term/term.h"

namespace axt {

std::uint16_t port;
std::array<std::uint8_t, 16> info_block{};
std::uint16_t max_channel;
bool fast_transfers = false;

namespace {

// Data register: a set bit pulls its line low. Status register: bit 7 is the data line.
constexpr std::uint8_t clock_bit = 0x01;
constexpr std::uint8_t data_bit = 0x02;
constexpr std::uint8_t data_in_bit = 0x80;

constexpr std::uint8_t device_code = 0xA0;
constexpr std::uint8_t read_bit = 0x01;
constexpr unsigned write_cycle_ms = 10;
constexpr unsigned probe_pause_ms = 1;
// An I2C adapter polls the read-back instead of waiting the bus's fixed write cycle.
constexpr unsigned poll_interval_ms = 1;
constexpr unsigned poll_limit_ms = 25;
constexpr unsigned poll_pause_us = 200;

constexpr int channels_per_page = 20;  // the records of one 256-byte block

// How the chosen port reaches the radio; set_port decides it for each command.
enum class link_kind { bus_lines, i2c_adapter };
link_kind link = link_kind::bus_lines;
int link_port = 0;  // the printer port the link belongs to

// One wait of the bus, on the clock: 5 us is above the 4.7 us that the slowest standard-mode
// 24Cxx needs around a start and a stop and for a clock high, with room for the port access,
// whatever the processor or build (a count of loop passes would be left to the compiler).
constexpr unsigned bus_wait_ns = 5000;

// With the fast transfers a record comes in the largest piece the link reads, which brings
// the records after it with it; they are kept for the next records asked for. Any write, and
// the next command's set_port, forgets them.
struct records_read_ahead {
    std::uint16_t first = 0;  // the EEPROM address of bytes[0]
    int length = 0;           // 0: nothing kept
    std::array<std::uint8_t, eeprom_block_size> bytes{};
};
records_read_ahead read_ahead;

void forget_read_ahead() { read_ahead.length = 0; }

bool read_ahead_holds(std::uint16_t address, int len) {
    return read_ahead.length > 0 && address >= read_ahead.first &&
           address + len <= read_ahead.first + read_ahead.length;
}

// ---- line changes ------------------------------------------------------------------------
// A missing port (base 0) is never touched: writes are dropped and the data line reads
// high, which every caller sees as a missing acknowledge.
//
// The data register is kept in a shadow taken when the port is chosen, so a line change is
// one port write (on ppdev one ioctl in place of a read and a write); the bus alone drives
// the register while a command runs.
std::uint8_t data_register = 0;

void write_data_register(std::uint8_t value) {
    if (port == 0) return;
    data_register = value;
    outportb(port, data_register);
}

void set_data_register_bit(std::uint8_t bit) {
    write_data_register(static_cast<std::uint8_t>(data_register | bit));
}

void clear_data_register_bit(std::uint8_t bit) {
    write_data_register(static_cast<std::uint8_t>(data_register & ~bit));
}

bool data_line_high() {
    if (port == 0) return true;
    return (inportb(static_cast<std::uint16_t>(port + 1)) & data_in_bit) != 0;
}

void clock_low() { set_data_register_bit(clock_bit); }
void clock_high() { clear_data_register_bit(clock_bit); }
void data_low() { set_data_register_bit(data_bit); }
void data_high() { clear_data_register_bit(data_bit); }
void wait() { monotonic_spin_ns(bus_wait_ns); }

// ---- transactions ------------------------------------------------------------------------

std::uint8_t write_form(std::uint16_t address) {
    return static_cast<std::uint8_t>(device_code | ((address >> 7) & 0x0E));
}

std::uint8_t word_address(std::uint16_t address) {
    return static_cast<std::uint8_t>(address & 0xFF);
}

bool send_acknowledged(std::uint8_t byte) {
    send_byte(byte);
    return isack() == 1;
}

// One random read on the bus: device address, word address, repeated start, read form,
// the byte. A missing acknowledge ends it at once, without a stop condition.
bool bus_read_one_byte(std::uint16_t address, std::uint8_t& value) {
    start();
    if (!send_acknowledged(write_form(address))) return false;
    if (!send_acknowledged(word_address(address))) return false;
    start();
    if (!send_acknowledged(static_cast<std::uint8_t>(write_form(address) | read_bit)))
        return false;
    value = get_byte();
    stop();
    return true;
}

bool bus_write_one_byte(std::uint16_t address, std::uint8_t value) {
    start();
    if (!send_acknowledged(write_form(address))) return false;
    if (!send_acknowledged(word_address(address))) return false;
    if (!send_acknowledged(value)) return false;
    stop();
    return true;
}

// The wake-up transaction before a read on the bus; its acknowledge does not matter.
void bus_wake_up(std::uint16_t address) {
    start();
    send_byte(write_form(address));
    isack();
    stop();
}

bool bus_probe_once(std::uint8_t slave) {
    start();
    send_byte(slave);
    const int acknowledged = isack();
    get_byte();  // a one-byte read from the device's own address counter
    stop();
    return acknowledged == 1;
}

// ---- the transfers each link makes -----------------------------------------------------------

std::uint16_t block_address(std::uint8_t slave) {
    return static_cast<std::uint16_t>((slave & 0x0E) << 7);
}

bool read_one_byte(std::uint16_t address, std::uint8_t& value) {
    switch (link) {
    case link_kind::i2c_adapter: return lpt_i2c_read(link_port, address, &value, 1);
    case link_kind::bus_lines: break;
    }
    return bus_read_one_byte(address, value);
}

// Waits out the EEPROM's internal write and reads the bytes back: the bus waits its fixed
// write cycle once, an adapter asks every millisecond until the device answers again.
bool read_back(std::uint16_t address, std::uint8_t* buf, int len) {
    if (link == link_kind::bus_lines) {
        dos_delay_ms(write_cycle_ms);
        for (int i = 0; i < len; ++i)
            if (!bus_read_one_byte(static_cast<std::uint16_t>(address + i), buf[i])) return false;
        return true;
    }
    for (unsigned waited = 0; waited < poll_limit_ms; waited += poll_interval_ms) {
        dos_delay_ms(poll_interval_ms);
        if (lpt_i2c_read(link_port, address, buf, len)) return true;
    }
    return false;
}

bool write_one_byte(std::uint16_t address, std::uint8_t value) {
    const bool written = link == link_kind::i2c_adapter ? lpt_i2c_write(link_port, address, &value, 1)
                                                        : bus_write_one_byte(address, value);
    std::uint8_t back = 0;
    return written && read_back(address, &back, 1) && back == value;
}

bool probe_once(std::uint8_t slave) {
    switch (link) {
    case link_kind::i2c_adapter: return lpt_i2c_probe(link_port, block_address(slave));
    case link_kind::bus_lines: break;
    }
    return bus_probe_once(slave);
}

// The master acknowledges a byte it received, so that the device sends the next one.
void acknowledge_byte() {
    data_low();
    clock();
    data_high();
}

// After a page write the device answers its address again once its write cycle is over.
bool poll_until_ready(std::uint16_t address) {
    const std::uint64_t deadline = dos_now_us() + 1000u * write_cycle_ms;
    for (;;) {
        start();
        const bool answered = send_acknowledged(write_form(address));
        stop();
        if (answered) return true;
        if (dos_now_us() >= deadline) return false;
        dos_delay_us(poll_pause_us);
    }
}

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

// ---- the commands' screens -------------------------------------------------------------------

constexpr int bar_row = 12;
constexpr int bar_col = 22;
constexpr std::uint8_t bar_char = 0xB0;

dialog_handle open_progress_dialog(std::string_view title) {
    dialog_handle d = create_dialog(8, 20, 6, 38, title, nullptr, 0);
    put_dialog(d, 3, 3, "Channels Complete");
    put_dialog(d, 3, 31, "  0%");
    put_area(bar_row, bar_col, 1, progress_bar_cells, 3, ' ', color_data.menu_highlight_color);
    my_setcursor(cursor_hidden);
    put_dialog(d, 1, 3, "Initialization and Power Up ...");
    return d;
}

void show_progress(const dialog_handle& d, int done) {
    const progress_view view = progress_after(done);
    if (view.cells > 0) put_area(bar_row, bar_col, 1, view.cells, 1, bar_char, 0);
    printf_dialog(d, 3, 31, "%3d%%", view.percent);
}

// A radio command has its port to itself from its first transfer to its end; a second
// program on the same radio meanwhile finds the port in use instead of writing over it.
struct port_for_one_command {
    port_for_one_command() = default;
    port_for_one_command(const port_for_one_command&) = delete;
    port_for_one_command& operator=(const port_for_one_command&) = delete;
    ~port_for_one_command() { lpt_close_all(); }
};

// A key pressed during a transfer stops it; it is taken here so that it never reaches
// the main loop. A signal that is to end the program stops it the same way, at the record
// boundary where it is asked for.
bool stop_key_taken() {
    if (signal_held() != 0) return true;
    if (!bios_key_waiting()) return false;
    GETKEY();
    return true;
}

// The port layer's reason names devices and files by their paths as the operator gave
// them; a reason too long for the one-line error box keeps the names without their folders.
std::string without_folders(const std::string& text) {
    std::string out;
    std::size_t word = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        std::string piece = text.substr(word, i - word);
        const auto slash = piece.find_last_of('/');
        if (slash != std::string::npos && slash + 1 < piece.size()) piece = piece.substr(slash + 1);
        out += piece;
        if (i < text.size()) out += ' ';
        word = i + 1;
    }
    return out;
}

// The chosen port must exist before the bus may touch it. Without a screen the reason is a
// line on standard error, where it stays whole.
bool port_present() {
    if (port != 0) return true;
    const std::string name =
        printer_port >= 1 && printer_port <= 3 ? lpt_name(printer_port) : std::string("LPT");
    error_panel("Printer Port " + name + " Is Not Available");
    if (printer_port >= 1 && printer_port <= 3) {
        const std::string why = lpt_missing_reason(printer_port);
        const bool fits = static_cast<int>(why.size()) <= message_limit || !term_is_open();
        if (!why.empty()) error_panel(fits ? why : without_folders(why));
    }
    return false;
}


void take_options_from_info_block() {
    options_from_info_block(info_block, lcd_display, write_protect);
    update_status();
}

// The first two rows of the ERROR window: what is wrong.
constexpr std::array<const char*, 2> capacity_lines = {
    "You are attempting to program a channel that exceeds the",
    "maximum channel capacity of your radio.",
};

// Rows 14..17 of the ERROR window: where the operator can ask for more channels.
constexpr std::array<const char*, 4> contact_lines = {
    "Service Department, PO Box 520",
    "Channel Park, CP 40210",
    "Telephone (555) 010-5200",
    "Fax       (555) 010-5201",
};

}  // namespace

// ---- shared by the commands of both programs -----------------------------------------------

// The percentage and bar are cut from the single-precision fraction, so a fraction that
// single precision stores just below its true value shows one less.
progress_view progress_after(int done) {
    float percent = static_cast<float>(done) / static_cast<float>(max_channel);
    if (percent > 1.0f) percent = 1.0f;
    const auto cells = static_cast<int>(std::trunc(static_cast<double>(percent) * progress_bar_cells));
    const auto shown = static_cast<int>(std::trunc(static_cast<double>(percent) * 100.0));
    return {cells, shown};
}

int port_found() {
    set_port();
    return port_present() ? 1 : 0;
}

int radio_found() { return port_found() == 1 && parse_info_block() == 1 ? 1 : 0; }

int write_info_block() {
    if (write_twice(info_block.data(), info_address, info_length)) return 1;
    error_panel(info_write_failed_message);
    return 0;
}

std::string capacity_message() {
    return std::string(capacity_lines[0]) + " " + capacity_lines[1];
}

int first_channel_beyond_capacity() {
    for (int i = max_channel; i < channel_count; ++i)
        if (is_filled_row(i)) return i;
    return -1;
}

// ---- the bus -----------------------------------------------------------------------------------

void set_port() {
    forget_read_ahead();
    if (printer_port < 1 || printer_port > 3) return;
    port = bios_lpt_base(printer_port);
    link_port = printer_port;
    link = port != 0 && lpt_link_of(printer_port) == lpt_link::i2c ? link_kind::i2c_adapter
                                                                   : link_kind::bus_lines;
    if (link == link_kind::bus_lines && port != 0)
        data_register = inportb(port);  // the six other bits keep their value
}

// A count of 0 would mean 2^32 passes, a hang of minutes per wait: it makes one pass.
void delay1(std::uint32_t time1) {
    volatile std::uint32_t counter = time1 == 0 ? 1 : time1;
    do {
        counter = counter - 1;
    } while (counter != 0);
}

void start() {
    data_high();
    wait();
    clock_high();
    wait();
    data_low();
    wait();
    clock_low();
    wait();
}

void stop() {
    clock_low();
    data_low();
    wait();
    clock_high();
    wait();
    data_high();
    wait();
    clock_low();
}

void clock() {
    clock_low();
    wait();
    clock_high();
    wait();
    clock_low();
    wait();
}

// The data line is released for the acknowledge: held low by the last 0 bit sent, it
// would read as an acknowledge from a device that never answered, and a read whose
// address the device missed would go on from wherever its address counter stood.
int isack() {
    clock_low();
    data_high();
    wait();
    clock_high();
    wait();
    const bool high = data_line_high();
    clock_low();
    wait();
    return high ? 0 : 1;
}

void send_byte(std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        if ((byte >> bit) & 1)
            data_high();
        else
            data_low();
        clock();
    }
}

std::uint8_t get_byte() {
    std::uint8_t value = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (data_line_high()) value = static_cast<std::uint8_t>(value | (1u << bit));
        clock();
    }
    return value;
}

// ---- transfers -----------------------------------------------------------------------------------

int block_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    if (link == link_kind::bus_lines) bus_wake_up(addr);
    for (int i = 0; i < len; ++i) {
        const auto address = static_cast<std::uint16_t>(addr + i);
        if (!read_one_byte(address, buf[i])) return 0;
    }
    return 1;
}

int block_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    forget_read_ahead();
    for (int i = 0; i < len; ++i) {
        const auto address = static_cast<std::uint16_t>(addr + i);
        if (!write_one_byte(address, buf[i])) return 0;
    }
    return 1;
}

int eeprom_size_check(std::uint8_t slave) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool acknowledged = probe_once(slave);
        dos_delay_ms(probe_pause_ms);
        if (acknowledged) return 1;
    }
    return 0;
}

bool adapter_writes_pieces() {
    return link == link_kind::i2c_adapter && lpt_i2c_block_writes(link_port);
}

int largest_read_piece() {
    if (link == link_kind::i2c_adapter) return std::max(1, lpt_i2c_read_limit(link_port));
    return piece_limit;
}

// One sequential read: the address once, then every byte acknowledged by the master but
// the last, so the device sends them one after another from its own counter. An adapter
// reads as its capabilities allow, in pieces or byte by byte.
int piece_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    if (len <= 0) return 1;
    if (link == link_kind::i2c_adapter) return lpt_i2c_read(link_port, addr, buf, len) ? 1 : 0;
    start();
    if (!send_acknowledged(write_form(addr))) return 0;
    if (!send_acknowledged(word_address(addr))) return 0;
    start();
    if (!send_acknowledged(static_cast<std::uint8_t>(write_form(addr) | read_bit))) return 0;
    for (int i = 0; i < len; ++i) {
        buf[i] = get_byte();
        if (i + 1 < len) acknowledge_byte();
    }
    stop();
    return 1;
}

// One page write of a piece that lies inside a page, then a read-back compared byte for
// byte: on the bus acknowledge polling takes the place of the fixed wait and the read-back
// is one sequential read.
int piece_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    if (len <= 0) return 1;
    std::array<std::uint8_t, piece_limit> back{};
    if (len > piece_limit) return 0;
    forget_read_ahead();
    if (adapter_writes_pieces()) {
        if (!lpt_i2c_write(link_port, addr, buf, len)) return 0;
        return read_back(addr, back.data(), len) && std::equal(buf, buf + len, back.begin()) ? 1 : 0;
    }
    if (link == link_kind::i2c_adapter) return block_write(buf, addr, len);
    start();
    if (!send_acknowledged(write_form(addr))) return 0;
    if (!send_acknowledged(word_address(addr))) return 0;
    for (int i = 0; i < len; ++i)
        if (!send_acknowledged(buf[i])) return 0;
    stop();
    if (!poll_until_ready(addr)) return 0;
    if (piece_read(back.data(), addr, len) != 1) return 0;
    return std::equal(buf, buf + len, back.begin()) ? 1 : 0;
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
    char text[80];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, unheld_row_message(rows[static_cast<std::size_t>(number)]),
                  number);
#pragma GCC diagnostic pop
    return text;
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
        return 0;
    }
    return 1;
}

int read_channel(int number) {
    if (number < 0 || number >= radio_channels) return 0;
    channel_block block{};
    if (!fetch_channel_block(number, block)) {
        diagnostic_error(read_failed_message, number);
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

// ---- the commands ----------------------------------------------------------------------------------

void read_all() {
    if (are_you_sure_dialog() == 0) return;
    const signal_hold_scope records_whole;
    const port_for_one_command port_held;
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = open_progress_dialog("READ");
    if (!radio_found()) {
        remove_dialog(d);
        return;
    }
    new_channel_list();
    for (int i = 0; i < max_channel; ++i) {
        printf_dialog(d, 1, 3, reading_format, i);
        if (read_channel(i) == 0) {
            new_channel_list();
            break;
        }
        show_progress(d, i + 1);
        if (stop_key_taken()) {
            remove_dialog(d);
            return;
        }
    }
    take_options_from_info_block();
    is_saved = 0;
    remove_dialog(d);
}

void write_all() {
    const signal_hold_scope records_whole;
    const port_for_one_command port_held;
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = open_progress_dialog("WRITE");
    // A channel no record holds exactly would be altered on its way in: refused before the
    // radio is touched.
    if (const int unheld = first_unheld_channel(channel_list); unheld >= 0) {
        diagnostic_error(unheld_row_message(channel_list[static_cast<std::size_t>(unheld)]), unheld);
        remove_dialog(d);
        return;
    }
    if (!radio_found() || range_error() == 1) {
        remove_dialog(d);
        return;
    }
    // What the radio held is kept before its first byte is overwritten.
    put_dialog(d, 1, 3, "     Saving Radio Backup ...     ");
    term_refresh();  // no key is polled until the backup is saved
    if (radio_memory saved; backup_radio(saved) == 0) {
        remove_dialog(d);
        return;
    }
    options_into_info_block(info_block, lcd_display, write_protect);
    if (!write_info_block()) {
        remove_dialog(d);
        return;
    }
    bool all_written = true;
    for (int i = 0; i < max_channel && all_written; ++i) {
        printf_dialog(d, 1, 3, writing_format, i);
        all_written = write_channel(i) == 1;
        if (!all_written) break;
        show_progress(d, i + 1);
        all_written = !stop_key_taken();
    }
    if (all_written) put_dialog(d, 1, 3, "       Resetting Radio ...       ");
    remove_dialog(d);
}

int range_error() {
    if (first_channel_beyond_capacity() < 0) return 0;

    const std::uint8_t colour = color_data.error_color;
    window_handle w = create_window(3, 10, 18, 60, colour, colour, colour, "ERROR", 1, 2, 0, 1);
    const auto line = [colour](int row, int col, std::string_view text) {
        put_text(row, col, text, colour, colour);
    };
    line(4, 12, capacity_lines[0]);
    line(5, 12, capacity_lines[1]);
    line(7, 12, "Please contact the nearest Orlune dealer for a memory");
    line(8, 12, "channel expansion, or only program channels upto the");
    line(9, 12, "channel capacity listing in the RADIO INFORMATION box.");
    line(11, 12, "For the dealer nearest you, please contact Orlune");
    line(12, 12, "Electronics at:");
    for (int i = 0; i < static_cast<int>(contact_lines.size()); ++i)
        line(14 + i, 27, contact_lines[static_cast<std::size_t>(i)]);
    line(19, 26, "<Press ANY key to continue>");
    my_getch();
    remove_window(w);
    return 1;
}

void information() {
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = create_dialog(8, 20, 6, 38, "INFORMATION", &key_esc, 1);
    my_setcursor(cursor_hidden);
    put_dialog(d, 1, 3, "Initialization and Power Up ...");
    bool found = false;
    {
        const port_for_one_command port_held;  // not kept while the answer is on screen
        found = radio_found();
    }
    if (!found) {
        remove_dialog(d);
        return;
    }
    printf_dialog(d, 1, 3, capacity_format, static_cast<int>(max_channel));
    button_handle ok = create_button(d, 3, 13, "OK|<ENTER>|");
    dialog_button(ok);
    remove_button(ok);
    remove_dialog(d);
}

}  // namespace axt
