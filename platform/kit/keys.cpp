// Keyboard and cursor services over the BIOS layer, and key word helpers.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <array>

#include "platform/pc/pc.h"

namespace {

// US scan codes of the letters a..z, as the BIOS reports them in the Alt words.
constexpr std::array<std::uint8_t, 26> letter_scan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// Alt-1 .. Alt-9 are 0x78 .. 0x80, Alt-0 is 0x81.
constexpr std::uint8_t alt_digit_one = 0x78;
constexpr std::uint8_t alt_digit_zero = 0x81;

}  // namespace

int is_member(std::uint16_t key, const std::uint16_t* list, int count) {
    if (!list) return 0;
    for (int i = 0; i < count; ++i)
        if (list[i] == key) return i + 1;
    return 0;
}

int my_wherey() { return bios_cursor_row(); }
int my_wherex() { return bios_cursor_col(); }
void my_gotoyx(int y, int x) { bios_set_cursor_pos(y, x); }
std::uint16_t my_getcursor() { return bios_cursor_shape(); }
void my_setcursor(std::uint16_t shape) { bios_set_cursor_shape(shape); }

std::uint16_t my_getch() {
    term_refresh();
    return bios_read_key();
}

std::uint16_t my_getch_at(int y, int x) {
    my_gotoyx(y, x);
    return my_getch();
}

std::uint16_t toalt(std::uint16_t key) {
    int c = key & 0xFF;
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(letter_scan[c - 'a'] << 8);
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(letter_scan[c - 'A'] << 8);
    if (c == '0') return static_cast<std::uint16_t>(alt_digit_zero << 8);
    if (c >= '1' && c <= '9') return static_cast<std::uint16_t>((alt_digit_one + c - '1') << 8);
    return key;
}

int my_isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0; }

void set_insert_cursor() { my_setcursor(insert_status ? cursor_underline : cursor_block); }

bool is_key(std::uint16_t key, std::uint16_t keypad_word) {
    return key == keypad_word || key == (keypad_word | 0x00E0);
}

bool is_arrow(std::uint16_t key) {
    return is_key(key, key_up) || is_key(key, key_down) || is_key(key, key_left) ||
           is_key(key, key_right);
}

std::uint16_t hot_key_of(std::string_view text) {
    auto bar = text.find('|');
    if (bar == std::string_view::npos || bar + 1 >= text.size()) return 0;
    std::uint16_t alt = toalt(static_cast<std::uint8_t>(text[bar + 1]));
    return (alt & 0xFF) == 0 ? alt : 0;
}
