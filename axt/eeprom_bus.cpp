// EEPROM, the bus: the chosen port, the two-wire bus bit-banged on two data-register bits of
// a line-level link, and the bus transactions the transfers are made of. The lowest layer of
// the module: it calls nothing of the module but itself, and the link object set_port chose.
#include "axt/axt.h"
#include "axt/eeprom.h"
#include "axt/eeprom_inner.h"
#include "platform/link/link.h"
#include "platform/os/monotonic.h"
#include "platform/pc/pc.h"

namespace axt {

std::uint16_t port;
link_port* bus_link = nullptr;
link_port* transfer_link = nullptr;
unsigned port_choices = 0;

namespace {

// Data register: a set bit pulls its line low. Status register: bit 7 is the data line.
constexpr std::uint8_t clock_bit = 0x01;
constexpr std::uint8_t data_bit = 0x02;
constexpr std::uint8_t data_in_bit = 0x80;

constexpr std::uint8_t device_code = 0xA0;
constexpr std::uint8_t read_bit = 0x01;
constexpr unsigned write_cycle_ms = 10;
constexpr unsigned poll_pause_us = 200;

// One wait of the bus, on the clock: 5 us is above the 4.7 us that the slowest standard-mode
// 24Cxx needs around a start and a stop and for a clock high, with room for the port access,
// whatever the processor or build (a count of loop passes would be left to the compiler).
constexpr unsigned bus_wait_ns = 5000;

// ---- line changes ------------------------------------------------------------------------
// Without a line-level link (a missing port) nothing is touched: writes are dropped and the
// data line reads high, which every caller sees as a missing acknowledge.
//
// The link keeps the data register's shadow, taken when the port is chosen, so a line change
// is one port write (on ppdev one ioctl in place of a read and a write); the bus alone
// drives the register while a command runs.

void set_data_register_bit(std::uint8_t bit) {
    if (bus_link != nullptr) bus_link->write_data(static_cast<std::uint8_t>(bus_link->data() | bit));
}

void clear_data_register_bit(std::uint8_t bit) {
    if (bus_link != nullptr) bus_link->write_data(static_cast<std::uint8_t>(bus_link->data() & ~bit));
}

bool data_line_high() { return bus_link == nullptr || (bus_link->read_status() & data_in_bit) != 0; }

void clock_low() { set_data_register_bit(clock_bit); }
void clock_high() { clear_data_register_bit(clock_bit); }
void data_low() { set_data_register_bit(data_bit); }
void data_high() { clear_data_register_bit(data_bit); }
void wait() { monotonic_spin_ns(bus_wait_ns); }

std::uint8_t write_form(std::uint16_t address) {
    return static_cast<std::uint8_t>(device_code | ((address >> 7) & 0x0E));
}

std::uint8_t word_address(std::uint16_t address) { return static_cast<std::uint8_t>(address & 0xFF); }

bool send_acknowledged(std::uint8_t byte) {
    send_byte(byte);
    return isack() == 1;
}

// The master acknowledges a byte it received, so that the device sends the next one.
void acknowledge_byte() {
    data_low();
    clock();
    data_high();
}

}  // namespace

// ---- choosing the port -------------------------------------------------------------------

void set_port() {
    ++port_choices;
    if (printer_port < 1 || printer_port > 3) return;
    port = bios_lpt_base(printer_port);
    link_port* link = bios_lpt_link(port);
    const link_abilities can = link != nullptr ? link->abilities() : link_abilities{};
    bus_link = can.lines ? link : nullptr;
    transfer_link = can.transfers ? link : nullptr;
    if (bus_link != nullptr) bus_link->read_data();  // the six other bits keep their value
}

void release_port() {
    bus_link = nullptr;
    transfer_link = nullptr;
    release_printer_ports();
}

// ---- the bus -----------------------------------------------------------------------------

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

// ---- bus transactions --------------------------------------------------------------------

// Device address, word address, repeated start, read form, then the bytes: every one
// acknowledged by the master but the last, so the device sends them one after another from
// its own counter (len 1: a random read). A missing acknowledge ends it at once, without a
// stop condition.
bool bus_read(std::uint16_t address, std::uint8_t* buf, int len) {
    start();
    if (!send_acknowledged(write_form(address))) return false;
    if (!send_acknowledged(word_address(address))) return false;
    start();
    if (!send_acknowledged(static_cast<std::uint8_t>(write_form(address) | read_bit))) return false;
    for (int i = 0; i < len; ++i) {
        buf[i] = get_byte();
        if (i + 1 < len) acknowledge_byte();
    }
    stop();
    return true;
}

// A byte write (len 1) or a page write of bytes inside one page.
bool bus_write(std::uint16_t address, const std::uint8_t* buf, int len) {
    start();
    if (!send_acknowledged(write_form(address))) return false;
    if (!send_acknowledged(word_address(address))) return false;
    for (int i = 0; i < len; ++i)
        if (!send_acknowledged(buf[i])) return false;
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

bool bus_probe(std::uint8_t slave) {
    start();
    send_byte(slave);
    const int acknowledged = isack();
    get_byte();  // a one-byte read from the device's own address counter
    stop();
    return acknowledged == 1;
}

void bus_wait_write_cycle() { dos_delay_ms(write_cycle_ms); }

// After a page write the device answers its address again once its write cycle is over.
bool bus_poll_until_ready(std::uint16_t address) {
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

}  // namespace axt
