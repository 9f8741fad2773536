// For tests only: what the line-level ports show of their lines, and a simulated radio that
// changes its memory on cue.
#pragma once

#include <cstdint>
#include <vector>

class link_port;

// Every register access of the open line-level ports, in order: data-register writes and
// reads and status reads. Recorded only while enabled.
struct link_trace_event {
    enum kind_t : std::uint8_t { write_data, read_data, read_status } kind;
    std::uint8_t value;
};
void link_trace_enable(bool on);
std::vector<link_trace_event>& link_trace();

// When the simulated radio behind port sees its start condition number `start` (counted from
// its opening), its byte at `address` becomes `value`, as the memory of a radio that is
// still settling after power-up. Nothing is written to the image file. False when port is
// not a simulated radio or the address lies outside its memory.
bool link_sim_change_at_start(link_port& port, unsigned start, std::uint16_t address, std::uint8_t value);

// What the USB adapters' ports of this process have moved since it started (or since a test
// reset it): the exchanges (a command out and its reply in), the bytes of the bulk transfers,
// the bytes clocked on the I2C bus, the write cycles started and the extra polls of a write
// cycle that outlasted the wait in the adapter.
struct link_usb_counts {
    unsigned long exchanges = 0;
    unsigned long bytes_out = 0;
    unsigned long bytes_in = 0;
    unsigned long bus_bytes = 0;
    unsigned long write_cycles = 0;
    unsigned long polls = 0;
};
link_usb_counts& link_usb_exchanges();
