// The workload: Dhrystone 2.0 (integer), with its data in a block that a byte copy can place
// anywhere in the execution area.
#pragma once

#include <cstddef>
#include <cstdint>

namespace calibra {

// The workload block's size, code, data and stack together on the reference machine; here it
// holds the benchmark's global data, string texts and a reserve where the stack stood.
constexpr std::size_t block_bytes = 0x1C28;

// Copies the block's initial image to where (block_bytes bytes, at least 8-byte aligned);
// overlapping ranges are fine.
void copy_workload_block(std::uint8_t* where);

// What the benchmark leaves behind, for checking a run against the published final values.
struct dhrystone_finals {
    int int_glob, bool_glob;
    char ch_1_glob, ch_2_glob;
    int arr_1_glob_8, arr_2_glob_8_7;
    int ptr_glob_discr, ptr_glob_enum_comp, ptr_glob_int_comp;
    char ptr_glob_str_comp[31];
    int next_discr, next_enum_comp, next_int_comp;
    char next_str_comp[31];
    int int_1_loc, int_2_loc, int_3_loc, enum_loc;
    char str_1_loc[31], str_2_loc[31];
};

// Runs the set-up and runs 0..runs - 1 of the main loop on the block copied to block (the far
// call of the reference machine). With finals it also reports what the run left behind.
void run_workload(std::uint8_t* block, long runs, dhrystone_finals* finals = nullptr);

}  // namespace calibra
