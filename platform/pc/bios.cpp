#include "platform/pc/pc.h"

std::uint16_t bios_read_key() { return 0x011B; }
bool bios_key_waiting() { return false; }
std::uint16_t bios_cursor_shape() { return 0x0607; }
void bios_set_cursor_shape(std::uint16_t) {}
void bios_set_cursor_pos(int, int) {}
int bios_cursor_row() { return 0; }
int bios_cursor_col() { return 0; }
