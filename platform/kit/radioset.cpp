// Radio sets: a group of choices of which exactly one is marked.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>

namespace {

constexpr std::uint8_t marker = 0x07;  // •

int choice_count(const radioset_rec& r) { return static_cast<int>(r.choices.size()); }

// Choice positions count from 1 within the set's area, (1, 1) being its top left cell.
int choice_row(const radioset_rec& r, const radio_handle& c) { return r.y + c.y - 1; }
int choice_col(const radioset_rec& r, const radio_handle& c) { return r.x + c.x - 1; }

void draw_choice(const radioset_rec& r, int number, bool focused) {
    const radio_handle& c = r.choices[static_cast<std::size_t>(number - 1)];
    bool chosen = number == *r.selected;
    std::uint8_t attr = chosen && focused ? color_data.radio_focus_color : color_data.radio_color;
    int y = choice_row(r, c), x = choice_col(r, c);
    int limit = dialog_inner_limit(r.dialog);
    const char button[] = {'(', static_cast<char>(chosen ? marker : ' '), ')', ' '};
    put_text_clipped(y, x, std::string_view(button, sizeof button), attr, attr, limit);
    put_text_clipped(y, x + 4, c.text ? c.text : "", attr, color_data.radio_bold_color, limit);
}

void draw_radioset(const radioset_rec& r, bool focused) {
    for (int i = 1; i <= choice_count(r); ++i) draw_choice(r, i, focused);
}

// The choice whose hot key (the character between bars) has this Alt word, or 0.
int choice_for(const radioset_rec& r, std::uint16_t alt) {
    if (alt == 0 || (alt & 0xFF) != 0) return 0;
    for (int i = 0; i < choice_count(r); ++i) {
        const char* text = r.choices[static_cast<std::size_t>(i)].text;
        if (text && hot_key_of(text) == alt) return i + 1;
    }
    return 0;
}

// Moves the choice for Space and the arrows, with wrap-around; false for any other key.
bool move(radioset_rec& r, std::uint16_t key) {
    int n = choice_count(r);
    int& s = *r.selected;
    if (key == key_space || is_key(key, key_down) || is_key(key, key_right))
        s = s % n + 1;
    else if (is_key(key, key_up) || is_key(key, key_left))
        s = (s + n - 2) % n + 1;
    else
        return false;
    return true;
}

// A click on a choice: the focus, then Down or Up the shorter way round to it.
click_keys choice_click(const radioset_rec& r, int number, const mouse_event& e) {
    if (!e.presses()) return {};
    click_keys keys = r.reach ? r.reach() : click_keys{};
    const int n = choice_count(r);
    const int forward = ((number - *r.selected) % n + n) % n;
    if (forward <= n - forward)
        add_keys(keys, key_down, forward);
    else
        add_keys(keys, key_up, n - forward);
    return keys;
}

}  // namespace

radioset_handle create_radioset(const dialog_handle& d, int y, int x, int height, int width,
                                const radio_handle* choices, int count, int* selected) {
    auto r = std::make_unique<radioset_rec>();
    r->dialog = d.get();
    r->y = (d ? d->y : 0) + y;
    r->x = (d ? d->x : 0) + x;
    r->height = height;
    r->width = width;
    if (choices && count > 0) r->choices.assign(choices, choices + count);
    r->selected = selected ? selected : &r->own_selected;
    if (*r->selected < 1 || *r->selected > choice_count(*r)) *r->selected = 1;
    draw_radioset(*r, false);
    const radioset_rec* rec = r.get();
    const int limit = dialog_inner_limit(r->dialog);
    for (int i = 1; i <= choice_count(*r); ++i) {
        const radio_handle& c = r->choices[static_cast<std::size_t>(i - 1)];
        const int x = choice_col(*r, c);
        const int width = std::min(4 + text_length(c.text ? c.text : ""), limit - x);
        on_click_in(click_layer_of(r->dialog), &r->clicks, choice_row(*r, c), x, 1, width,
                    [rec, i](const mouse_event& e) { return choice_click(*rec, i, e); });
    }
    return r;
}

std::uint16_t dialog_radioset(radioset_handle& r) {
    if (!r || r->choices.empty()) return my_getch();
    for (;;) {
        if (*r->selected < 1 || *r->selected > choice_count(*r)) *r->selected = 1;
        draw_radioset(*r, true);
        const radio_handle& chosen = r->choices[static_cast<std::size_t>(*r->selected - 1)];
        std::uint16_t key = my_getch_at(choice_row(*r, chosen), choice_col(*r, chosen) + 1);
        if (move(*r, key)) continue;
        std::uint16_t alt = toalt(key);
        if (int hit = choice_for(*r, alt)) *r->selected = hit;
        if (is_critical(key) || is_critical(alt)) {
            draw_radioset(*r, false);
            return is_critical(key) ? key : alt;
        }
    }
}

void remove_radioset(radioset_handle& r) { r.reset(); }
