// Shared globals and types of axt. Each module's own interface is in its own header.
#pragma once

#include <array>
#include <cstdint>

namespace axt {

constexpr int channel_count = 200;
constexpr int row_length = 46;  // characters of a row, without the terminating NUL
using channel_row = std::array<char, row_length + 1>;
// A row holds a channel when its frequency begins (position 10); a blank row has none.
constexpr bool holds_channel(const channel_row& row) { return row[10] != ' '; }

// ---- the channel table and its values -------------------------------------------------
extern std::array<channel_row, channel_count> channel_list;
extern const std::array<const char*, 50> tone_list;  // " 67.0" .. "254.1"

// ---- shared state, set by the modules that own each ------------------------------------
extern char filename[81];   // the current channel file, "UNTITLED" at first
extern char filespec[10];   // the file panel's pattern
extern int is_saved;        // non-zero while the table holds no unsaved changes
extern int printer_port;    // 1..3: LPT1..LPT3
extern int lcd_display;     // 1 channel display, 2 frequency display
extern int write_protect;   // 1 protection on, 2 off
extern int channel_start;   // first visible row of the main list, from 1
extern int channel_select;  // selected row of the main list, from 1
extern char program_dir[80];

// ---- the radio link ---------------------------------------------------------------------
extern std::uint32_t delay_time;           // calibrated passes of a wait
extern std::uint16_t port;                 // base address of the chosen printer port
extern std::array<std::uint8_t, 16> info_block;
extern std::uint16_t max_channel;          // 0, 20, 40, 60, 80 or 100

}  // namespace axt
