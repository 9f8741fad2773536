// BIOS keyboard and cursor services, mapped onto the terminal back end.
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/term.h"

std::uint16_t bios_read_key() {
    signal_hold_key_wait_begin();
    const std::uint16_t key = term_getkey();
    signal_hold_key_wait_end();
    return key;
}

bool bios_key_waiting() { return term_key_ready(); }

std::uint16_t bios_cursor_shape() {
    return static_cast<std::uint16_t>(term_cursor.start << 8 | term_cursor.end);
}

void bios_set_cursor_shape(std::uint16_t shape) {
    term_cursor.start = static_cast<std::uint8_t>(shape >> 8);
    term_cursor.end = static_cast<std::uint8_t>(shape & 0xFF);
}

// A position off the screen is kept as given: it hides the cursor, as it does on the PC.
void bios_set_cursor_pos(int row, int col) {
    term_cursor.row = row;
    term_cursor.col = col;
}

int bios_cursor_row() { return term_cursor.row; }
int bios_cursor_col() { return term_cursor.col; }
