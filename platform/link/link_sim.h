// The simulated adapter and the radio's 24Cxx EEPROM behind it, at the level of the two bus
// lines. Internal to the radio link layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/link/link.h"
#include "platform/link/link_description.h"
#include "platform/link/radio_image.h"
#include "platform/os/unique_fd.h"

// The simulated adapter has a printer port's registers, as the real one does.
constexpr link_abilities sim_abilities{true, false, 0, 0};

enum class sim_phase : std::uint8_t {
    idle,          // waiting for a start condition
    receiving,     // shifting in a byte from the master
    acknowledging, // holding data low for the ninth clock
    sending,       // shifting out a byte to the master
    awaiting_ack,  // data released, the master's acknowledge decides what follows
};

enum class sim_field : std::uint8_t { device_address, word_address, data };

constexpr std::size_t sim_largest_page = 16;
constexpr std::uint64_t sim_write_cycle_us = 5000;

// A change of the memory that a test schedules for a given start condition.
struct sim_scheduled_change {
    unsigned start;
    std::uint16_t address;
    std::uint8_t value;
};

struct sim_radio {
    std::vector<std::uint8_t> memory;  // byte i is EEPROM address i
    unique_fd image;                   // write-through target, locked for this program
    unique_fd held;                    // the lock on a read-only image
    std::string image_path;
    sim_options options;

    bool clock_high = true;        // the master's clock output (released: high)
    bool master_data_high = true;  // the master's data output
    bool device_data_low = false;  // the device pulls data low (acknowledge, 0 bits)

    sim_phase phase = sim_phase::idle;
    sim_field field = sim_field::device_address;
    int bits = 0;
    std::uint8_t shift = 0;
    bool read_mode = false;
    bool master_acked = false;
    std::uint8_t block = 0;
    std::uint16_t address = 0;  // the device's own address counter

    // Bytes of the write in progress, kept per page as the device latches them.
    std::uint16_t page_base = 0;
    std::array<std::int16_t, sim_largest_page> page{};
    bool page_filled = false;

    std::uint64_t busy_until_us = 0;
    unsigned start_count = 0;
    std::vector<sim_scheduled_change> scheduled;
};

// Opens the image at path, or creates it as a factory-fresh radio where there is none (unless
// the options say existing: then a missing image is an error, as no radio). False
// with a message naming the file on any problem.
bool sim_open(sim_radio& radio, const std::string& path, const sim_options& options,
              std::string& error);
void sim_write_data(sim_radio& radio, std::uint8_t value);
std::uint8_t sim_read_status(const sim_radio& radio);

// The port object of a simulated radio: the table's entry for "sim:".
std::unique_ptr<link_port> open_sim_link(const link_description& description, std::string_view source,
                                         std::string& error);
