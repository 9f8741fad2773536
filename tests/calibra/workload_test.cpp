// The workload is the Dhrystone benchmark: a run leaves the values its published description
// gives, wherever the block is placed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "calibra/calibra.h"
#include "calibra/dhrystone.h"

namespace {

// Copies the block in afresh before each run, so a run does not start from what an earlier one
// left in the block. The caller's memory must hold block_bytes from the offset on. The finals
// start zeroed, so a field the run did not fill would read the same in every call.
calibra::dhrystone_finals run_at(std::uint8_t* memory, std::size_t offset, long runs) {
    calibra::copy_workload_block(memory + offset);
    calibra::dhrystone_finals f{};
    calibra::run_workload(memory + offset, runs, &f);
    return f;
}

TEST(DhrystoneWorkload, RunLeavesThePublishedFinalValues) {
    auto memory = std::make_unique<std::uint8_t[]>(calibra::memory_bytes);
    const long runs = calibra::dhrystone_loops;
    const auto f = run_at(memory.get(), 0x1000 * calibra::paragraph_bytes, runs);
    EXPECT_EQ(f.int_glob, 5);
    EXPECT_EQ(f.bool_glob, 1);
    EXPECT_EQ(f.ch_1_glob, 'A');
    EXPECT_EQ(f.ch_2_glob, 'B');
    EXPECT_EQ(f.arr_1_glob_8, 7);
    // This element starts at 10 and goes up by one in each run, so it is the value here that shows
    // how many runs were made: 30000 give 30010.
    EXPECT_EQ(f.arr_2_glob_8_7, runs + 10);
    EXPECT_EQ(f.ptr_glob_discr, 0);
    EXPECT_EQ(f.ptr_glob_enum_comp, 2);
    EXPECT_EQ(f.ptr_glob_int_comp, 17);
    EXPECT_STREQ(f.ptr_glob_str_comp, "DHRYSTONE PROGRAM, SOME STRING");
    EXPECT_EQ(f.next_discr, 0);
    EXPECT_EQ(f.next_enum_comp, 1);
    EXPECT_EQ(f.next_int_comp, 18);
    EXPECT_STREQ(f.next_str_comp, "DHRYSTONE PROGRAM, SOME STRING");
    EXPECT_EQ(f.int_1_loc, 5);
    EXPECT_EQ(f.int_2_loc, 13);
    EXPECT_EQ(f.int_3_loc, 7);
    EXPECT_EQ(f.enum_loc, 1);
    EXPECT_STREQ(f.str_1_loc, "DHRYSTONE PROGRAM, 1'ST STRING");
    EXPECT_STREQ(f.str_2_loc, "DHRYSTONE PROGRAM, 2'ND STRING");
}

TEST(DhrystoneWorkload, RunsAlikeAnywhereAndTouchesOnlyItsBytes) {
    auto memory = std::make_unique<std::uint8_t[]>(calibra::memory_bytes);
    // A known value in every byte lets a write just outside the block show up in the checks below.
    std::memset(memory.get(), 0xEE, calibra::memory_bytes);
    const std::size_t low = 0x0001 * calibra::paragraph_bytes;
    const std::size_t high = 0xFE3D * calibra::paragraph_bytes;
    const auto a = run_at(memory.get(), low, 1000);
    const auto b = run_at(memory.get(), high, 1000);
    // The finals are compared as raw bytes, so they may hold nothing that depends on where the
    // block lay, such as an address.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(memory[low - 1], 0xEE);
    EXPECT_EQ(memory[low + calibra::block_bytes], 0xEE);
    EXPECT_EQ(memory[high - 1], 0xEE);
    // 0xFE3D0 + 0x1C28 is 0xFFFF8, so the block ends 8 bytes short of the end of memory, and one
    // paragraph of 16 bytes higher would run past it.
    EXPECT_EQ(high + calibra::block_bytes, calibra::memory_bytes - 8);
}

}  // namespace
