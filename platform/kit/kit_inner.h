// Helpers the kit's own files share; not part of the kit's interface.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kit/kit.h"

// put_text that draws nothing at or beyond screen column limit.
void put_text_clipped(int y, int x, std::string_view text, std::uint8_t attr1,
                      std::uint8_t attr2, int limit);

// The right-most screen column a control of a dialog may draw in (its last inner column).
int dialog_inner_limit(const dialog_rec* d);

// Key words of the keypad and of the separate cursor block (character code 0xE0).
bool is_key(std::uint16_t key, std::uint16_t keypad_word);
constexpr std::uint16_t key_up = 0x4800, key_down = 0x5000, key_left = 0x4B00,
                        key_right = 0x4D00, key_home = 0x4700, key_end = 0x4F00,
                        key_pgup = 0x4900, key_pgdn = 0x5100;
constexpr std::uint16_t key_enter = 0x1C0D, key_pad_enter = 0xE00D, key_space = 0x3920,
                        key_esc = 0x011B, key_tab = 0x0F09, key_shift_tab = 0x0F00,
                        key_f1 = 0x3B00, key_backspace = 0x0E08;
bool is_arrow(std::uint16_t key);

// toalt for the letter or digit of a '|'-marked hot key: the character after the first '|'.
std::uint16_t hot_key_of(std::string_view text);
