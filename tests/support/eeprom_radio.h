// The simulated port and a decoder of its line trace, for the EEPROM tests; the radio images
// and channel files they work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/link/link.h"
#include "platform/link/link_test_hooks.h"
#include "platform/pc/pc.h"
#include "tests/support/radio_files.h"

namespace testing_support {

// Binds port n to what description says, as AXT_LPTn would, closing the ports open before.
void use_port(int n, const std::string& description);
// Binds port n to its own ppdev device again, as when AXT_LPTn is unset.
void use_own_port(int n);
// Binds LPT1 to a simulated radio holding the image file path (with ",OPTIONS" when given).
void use_simulated_radio(const std::string& path, const std::string& options = "");
// The link object set_port chose for the command; nullptr for a missing port.
link_port* chosen_link();

// What the host put on the bus, rebuilt from the data-register writes of a trace: one
// entry per start condition, holding the bytes clocked out after it (eight clock pulses
// and the acknowledge pulse each; the host's released data line reads as 1 bits).
struct bus_transaction {
    std::vector<std::uint8_t> bytes;
    bool stopped = false;  // ended by a stop condition rather than a repeated start
};
std::vector<bus_transaction> decode_bus(const std::vector<link_trace_event>& trace);
// How many times a trace's data-register writes release the clock line: the bus's clock
// periods, each 10 us on a standard-mode (100 kHz) bus.
std::size_t clock_pulses(const std::vector<link_trace_event>& trace);

// The values of the data-register writes and status reads of a trace, apart.
std::vector<std::uint8_t> data_writes(const std::vector<link_trace_event>& trace);
std::vector<std::uint8_t> status_reads(const std::vector<link_trace_event>& trace);

}  // namespace testing_support
