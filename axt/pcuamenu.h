// The pull-down menu widget.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

namespace axt {

struct menu_handle {
    std::int16_t y, x;  // screen row and column of the entry
    const char* text;
    const char* hot_key;
    std::uint16_t key1, key2;
    std::int16_t return_value;
    const char* status_line;
};

void select_menu_item(int y, int x, int width);
void put_menu_item(int y, int x, int width, const char* text, const char* hot_key);
window_handle create_menu(int y, int x, int height, int width, const menu_handle* menu,
                          int count);
void put_menu_status_line(const char* text);
// Registers the F1 of the menus' status line with the top layer of clicks.
void click_menu_status_line();
int dialog_selector(const menu_handle* menu, int count, int width, const char* help_prefix);
// A key whose character is a letter becomes that letter's Alt word (its scan code alone).
std::uint16_t menu_letter_to_alt(std::uint16_t key);

}  // namespace axt
