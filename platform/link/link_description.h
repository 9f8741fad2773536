// What a printer port is, as AXT_LPTn or axt-cli's --port describe it: the one place that
// reads the parts of each kind; the kinds themselves, their prefixes and forms, are the table
// of back ends' (link.h).
//
//   LPT1..LPT3                 that printer port (axt-cli's --port only)
//   sim:PATH[,OPTION]...       the simulated adapter and radio, its image at PATH
//   i2c:N, i2c:DEVICE          a Linux I2C adapter (i2c:3 is /dev/i2c-3)
//   ch341:[BUS-PORT[.PORT]...][,speed=N]   a CH341A USB adapter: the one attached, or the
//                              one at that USB path; its bus at 20, 100 (default), 400 or 750 kHz
//   none                       no port
//   a path holding "/"         that ppdev device
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Simulated radio options: "unplugged" (nothing acknowledges), "readonly" (writes are
// acknowledged but not stored), "flaky=N" (every Nth start condition, repeated starts
// included, begins a transaction the device ignores), "unplug_after=N" (after N start
// conditions nothing acknowledges any more, as when the cable is pulled during a transfer),
// "blocks=DIGITS" (only the listed 256-byte blocks answer, as far as the image holds them),
// "page=16" or "page=8" (the bytes one page write holds: a write that runs past the page's
// end goes on at its first byte, as on the parts with that page; 16 unless given),
// "existing" (a missing image is no radio rather than a new one: a radio taken out).
struct sim_options {
    bool unplugged = false;
    bool readonly = false;
    bool existing = false;             // a missing image is not created
    unsigned flaky = 0;                // 0: never
    unsigned unplug_after = 0;         // 0: never; else the cable comes off after N starts
    std::uint8_t block_mask = 0xFF;    // bit b set: block b answers (within the image)
    unsigned page_size = 16;           // 8 or 16
};

struct link_backend;

struct link_description {
    const link_backend* backend = nullptr;  // the kind of port; nullptr: a printer port
    int number = 0;    // a printer port: 1..3
    std::string path;  // the simulated radio's image, the I2C adapter's or the ppdev device, the
                       // CH341A's USB path ("1-1"; empty: the one attached)
    sim_options sim;   // simulator
    unsigned speed_khz = 100;  // CH341A: its bus speed, 20, 100, 400 or 750

    bool names_printer_port() const { return number != 0; }
};

// What a port may be, as a message lists the kinds: every kind's form, from the table of back
// ends (a description may also name one of the printer ports, as axt-cli's --port does).
std::string link_known_backends();

// Reads a description; false with a message naming the part that is none of the kinds,
// or the option that is unknown or malformed, and listing the known ones.
bool link_parse_description(std::string_view text, link_description& description,
                           std::string& error);

// The parts after each kind's prefix, for the table of back ends: false with the message.
bool link_parse_sim(std::string_view rest, link_description& description, std::string& error);
bool link_parse_i2c(std::string_view rest, link_description& description, std::string& error);
bool link_parse_ch341(std::string_view rest, link_description& description, std::string& error);
bool link_parse_path(std::string_view text, link_description& description, std::string& error);
bool link_parse_nothing(std::string_view rest, link_description& description, std::string& error);
