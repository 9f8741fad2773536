#include "platform/term/term.h"

std::array<screen_element, screen_rows * screen_cols> screen_buffer;
cursor_state term_cursor;

void term_open() {}
void term_close() {}
bool term_is_open() { return false; }
bool term_is_scripted() { return false; }
bool term_has_color() { return true; }
void term_refresh() {}
std::uint16_t term_getkey() { return 0x011B; }
bool term_key_ready() { return false; }
void term_dump() {}
void term_install_signal_handlers() {}
char32_t cp437_to_unicode(std::uint8_t ch) { return ch; }
std::string cp437_to_utf8(std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); }
