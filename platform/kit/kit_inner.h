// Helpers the kit's own files share; not part of the kit's interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"

// put_text that draws nothing at or beyond screen column limit.
void put_text_clipped(int y, int x, std::string_view text, std::uint8_t attr1,
                      std::uint8_t attr2, int limit);

// The right-most screen column a control of a dialog may draw in (its last inner column).
int dialog_inner_limit(const dialog_rec* d);

// An area of the given layer (a control's dialog's), forgotten with owner.
void on_click_in(int layer, const click_owner* owner, int y, int x, int height, int width,
                 click_action action);
// The layer of a control's dialog, the top one for a control of none.
int click_layer_of(const dialog_rec* d);
// A window was created or removed: a double click after it is dropped.
void note_box_change();
// The next key a click stands for, if any are still to come.
std::optional<std::uint16_t> next_clicked_key();
// Turns a mouse event into the keys it stands for; true when it is itself the key a box
// that waits for any key takes.
bool take_mouse_event(const mouse_event& e);
// A turn of the wheel moves a list three rows, the help text three lines.
constexpr int wheel_steps = 3;
// Keys of one kind, n times.
void add_keys(click_keys& keys, std::uint16_t key, int n);

// toalt for the letter or digit of a '|'-marked hot key: the character after the first '|'.
std::uint16_t hot_key_of(std::string_view text);
