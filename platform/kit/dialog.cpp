// Dialogs: shadowed raised windows that bring their own critical key list, and text
// written at positions relative to them.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::vector<std::uint16_t> current_keys;

}  // namespace

const std::vector<std::uint16_t>& critical_keys() { return current_keys; }

bool is_critical(std::uint16_t key) {
    return std::find(current_keys.begin(), current_keys.end(), key) != current_keys.end();
}

int dialog_inner_limit(const dialog_rec* d) {
    if (!d) return screen_cols;
    return std::min(d->x + d->width - 1, screen_cols);
}

dialog_handle create_dialog(int y, int x, int height, int width, std::string_view title,
                            const std::uint16_t* keys, int count) {
    auto d = std::make_unique<dialog_rec>();
    d->y = y;
    d->x = x;
    d->height = height;
    d->width = width;
    d->saved_shape = my_getcursor();
    d->saved_row = my_wherey();
    d->saved_col = my_wherex();
    // The program repaints a dialog's frame and title in the menu colours and writes into it
    // with put_dialog in them, so the dialog is drawn in the same colours from the start.
    d->window = create_window(y, x, height, width, color_data.menu_border_color,
                              color_data.menu_text_color, color_data.menu_text_color, title, 1, 3,
                              0, 1);
    // A dialog's fields type in the kit's insert mode; the caller's cursor comes back on removal.
    set_insert_cursor();
    if (keys && count > 0) d->keys.assign(keys, keys + count);
    d->previous_keys = current_keys;
    current_keys = d->keys;
    return d;
}

void remove_dialog(dialog_handle& d) {
    if (!d) return;
    remove_window(d->window);
    current_keys = d->previous_keys;
    my_gotoyx(d->saved_row, d->saved_col);
    my_setcursor(d->saved_shape);
    d.reset();
}

void put_dialog(const dialog_handle& d, int y, int x, std::string_view text) {
    int top = d ? d->y : 0, left = d ? d->x : 0;
    put_text_clipped(top + y, left + x, text, color_data.menu_text_color,
                     color_data.menu_bold_color, dialog_inner_limit(d.get()));
}

void printf_dialog(const dialog_handle& d, int y, int x, const char* format, ...) {
    if (!format) return;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
        std::vector<char> text(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        put_dialog(d, y, x, std::string_view(text.data(), static_cast<std::size_t>(size)));
    }
    va_end(again);
}
