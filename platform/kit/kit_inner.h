// Helpers the kit's own files share; not part of the kit's interface.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"

// put_text that draws nothing at or beyond screen column limit.
void put_text_clipped(int y, int x, std::string_view text, std::uint8_t attr1,
                      std::uint8_t attr2, int limit);

// The right-most screen column a control of a dialog may draw in (its last inner column).
int dialog_inner_limit(const dialog_rec* d);

// toalt for the letter or digit of a '|'-marked hot key: the character after the first '|'.
std::uint16_t hot_key_of(std::string_view text);
