// For tests only: what the printer-port layer shows of the lines, and a radio that changes
// its memory on cue.
#pragma once

#include <cstdint>
#include <vector>

// Every register access of the open ports, in order: data-register writes and reads and
// status reads. Recorded only while enabled.
struct lpt_trace_event {
    enum kind_t : std::uint8_t { write_data, read_data, read_status } kind;
    std::uint8_t value;
};
void lpt_trace_enable(bool on);
std::vector<lpt_trace_event>& lpt_trace();

// When the simulated radio on port n sees its start condition number `start` (counted from
// its opening), its byte at `address` becomes `value`, as the memory of a radio that is
// still settling after power-up. Nothing is written to the image file. False when port n
// is not a simulated radio or the address lies outside its memory.
bool lpt_sim_change_at_start(int n, unsigned start, std::uint16_t address, std::uint8_t value);
