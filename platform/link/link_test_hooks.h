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
