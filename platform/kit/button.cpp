// Push buttons: a label that answers Space and Enter, hands back arrows and critical keys,
// and takes a plain letter as its Alt key.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

namespace {

void draw_button(const button_rec& b, bool focused) {
    std::uint8_t attr = focused ? color_data.button_focus_color : color_data.button_color;
    std::uint8_t bold = focused ? color_data.button_focus_bold_color : color_data.button_bold_color;
    put_text_clipped(b.y, b.x, b.label, attr, bold, dialog_inner_limit(b.dialog));
}

bool presses(std::uint16_t key) {
    return key == key_space || key == key_enter || key == key_pad_enter;
}

// A button with stands_for set answers a press with that key alone, wherever the focus is.
// Otherwise the keys from reach bring the focus here and Space then presses it: two Tabs from
// reach give Tab, Tab, Space.
click_keys button_click(const button_rec& b, const mouse_event& e) {
    if (!e.presses()) return {};
    if (b.stands_for != 0) return {b.stands_for};
    click_keys keys = b.reach ? b.reach() : click_keys{};
    keys.push_back(key_space);
    return keys;
}

}  // namespace

button_handle create_button(const dialog_handle& d, int y, int x, std::string_view label) {
    auto b = std::make_unique<button_rec>();
    b->dialog = d.get();
    b->y = (d ? d->y : 0) + y;
    b->x = (d ? d->x : 0) + x;
    b->label = std::string(label);
    draw_button(*b, false);
    // The click action keeps a plain pointer to the record, which stays put when the handle is
    // moved. The area is owned by the record's clicks member, so it goes when the record does. The
    // action reads stands_for and reach at click time, so they can be set after creation.
    const button_rec* rec = b.get();
    on_click_in(click_layer_of(b->dialog), &b->clicks, b->y, b->x, 1, text_length(b->label),
                [rec](const mouse_event& e) { return button_click(*rec, e); });
    return b;
}

// Waits until a key means something to the caller and swallows the others. Pressing keys are
// tested first, so Enter comes back as Space even when it is in the critical list. A plain letter
// counts only if its Alt form is critical. Without a button, one key is read and returned as it
// is.
std::uint16_t dialog_button(button_handle& b) {
    if (!b) return my_getch();
    draw_button(*b, true);
    std::uint16_t result = 0;
    while (result == 0) {
        std::uint16_t key = my_getch_at(b->y, b->x);
        std::uint16_t alt = toalt(key);
        if (presses(key))
            result = key_space;
        else if (is_arrow(key) || is_critical(key))
            result = key;
        else if (alt != key && is_critical(alt))
            result = alt;
    }
    draw_button(*b, false);
    return result;
}

void remove_button(button_handle& b) { b.reset(); }
