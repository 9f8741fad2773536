// The CPU speed benchmark: times the workload and reports the ratio to the reference machine.
#pragma once

#include <cstdint>
#include <string>

namespace calibra {

constexpr int dhrystone_loops = 30000;
// The program's own memory, addressed in paragraphs of 16 bytes from its first byte.
constexpr std::size_t memory_bytes = std::size_t{1} << 20;
constexpr std::size_t paragraph_bytes = 16;
constexpr std::size_t far_allocation_bytes = 65536 + 0x1C28;

enum timer_kinds : int { timer_unchosen = 0, timer_pc98 = 1, timer_pcat = 2, timer_bios = 3 };

struct options {
    int timer_kind = timer_unchosen;
    unsigned long paragraph = 0;  // 0: the area is allocated
};

// False when there are more than two arguments.
bool read_command_line(int argc, const char* const* argv, options& out);

// Where the workload runs: the paragraph given with -A when the whole block fits in the
// program's memory there, otherwise the first 64 KiB boundary in a far allocation made from
// that memory (its first paragraph holds the allocator's header, as a DOS arena's does).
unsigned long area_paragraph(unsigned long given);

struct time_record {
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    std::int32_t ticks = 0;
};

time_record to_record(std::uint32_t ticks);
// The run minus the overhead, field by field with borrows.
time_record subtract(const time_record& run, const time_record& overhead);

// Report lines 1 and 2, line 3, and lines 4 and 5 (no line end after the last).
std::string report_head();
std::string area_line(unsigned long paragraph);
std::string report_tail(const time_record& net);

// Hundredths of a second counted by the chosen tick source between start and stop.
void timer_start(int& timer_kind);
std::uint32_t timer_stop(int timer_kind);

int main(int argc, char** argv);

}  // namespace calibra
