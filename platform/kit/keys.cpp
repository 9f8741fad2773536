// Keyboard and cursor services over the BIOS layer, and key word helpers.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include "platform/pc/pc.h"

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

// The kit's key read: a mouse event becomes the keys of the element under it (click.cpp),
// handed out before the next key is read.
std::uint16_t my_getch() {
    for (;;) {
        if (const auto clicked = next_clicked_key()) return *clicked;
        term_refresh();
        const std::uint16_t key = bios_read_key();
        if (key != key_mouse) return key;
        if (take_mouse_event(term_mouse_event())) return key_mouse;
    }
}

std::uint16_t my_getch_at(int y, int x) {
    my_gotoyx(y, x);
    return my_getch();
}

std::uint16_t toalt(std::uint16_t key) {
    const std::uint16_t alt = alt_key(static_cast<char>(char_of(key)));
    return alt != 0 ? alt : key;
}

void set_insert_cursor() { my_setcursor(insert_status ? cursor_underline : cursor_block); }

std::uint16_t hot_key_of(std::string_view text) {
    auto bar = text.find('|');
    if (bar == std::string_view::npos || bar + 1 >= text.size()) return 0;
    return alt_key(text[bar + 1]);
}
