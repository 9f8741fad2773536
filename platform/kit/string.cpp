// String fields: a text of up to field_size characters edited in a window of view_size
// cells that scrolls sideways to keep the cursor in view.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <cstring>

namespace {

int text_size(const string_rec& s) {
    return static_cast<int>(strnlen(s.field, static_cast<std::size_t>(std::max(s.field_size, 0))));
}

// Draws the view_size cells from text position first; cells past the text are blank.
void draw(const string_rec& s, int first, std::uint8_t attr) {
    const int length = text_size(s);
    const int limit = std::min(dialog_inner_limit(s.dialog), s.x + s.view_size);
    for (int i = 0; s.x + i < limit; ++i) {
        const int at = first + i;
        const auto ch = at < length ? static_cast<std::uint8_t>(s.field[at]) : std::uint8_t{' '};
        put_char(s.y, s.x + i, ch, attr);
    }
}

// The edit in progress: cursor position in the text and the first position shown.
struct edit {
    string_rec& s;
    int cursor = 0;
    int first = 0;

    int length() const { return text_size(s); }

    void scroll_to_cursor() {
        const int view = std::max(s.view_size, 1);
        if (cursor < first) first = cursor;
        if (cursor >= first + view) first = cursor - view + 1;
    }

    void type(char c) {
        const int n = length();
        if (insert_status) {
            if (n >= s.field_size) return;  // full: a typed character would be lost
            std::memmove(s.field + cursor + 1, s.field + cursor,
                         static_cast<std::size_t>(n - cursor + 1));
            s.field[cursor++] = c;
        } else {
            if (cursor >= s.field_size) return;
            s.field[cursor] = c;
            if (cursor == n) s.field[cursor + 1] = '\0';
            ++cursor;
        }
    }
    void erase_at(int at) {
        const int n = length();
        if (at < 0 || at >= n) return;
        std::memmove(s.field + at, s.field + at + 1, static_cast<std::size_t>(n - at));
    }
    void backspace() {
        if (cursor == 0) return;
        erase_at(--cursor);
    }
};

bool ends_entry(std::uint16_t key) {
    return key == key_tab || key == key_shift_tab || key == key_enter || key == key_pad_enter ||
           key == key_esc || is_critical(key);
}

// The keypad's full stop with NumLock on (key_pad_del) carries its character, so it types one.
bool is_character(std::uint16_t key) {
    const unsigned c = char_of(key);
    return c >= 0x20 && c <= 0x7E;
}

// Applies an editing key; false for a key that is not one.
bool apply(edit& e, std::uint16_t key) {
    if (is_key(key, key_home)) e.cursor = 0;
    else if (is_key(key, key_end)) e.cursor = e.length();
    else if (is_key(key, key_left)) e.cursor = std::max(e.cursor - 1, 0);
    else if (is_key(key, key_right)) e.cursor = std::min(e.cursor + 1, e.length());
    else if (key == key_backspace) e.backspace();
    else if (is_key(key, key_del)) e.erase_at(e.cursor);
    else if (is_key(key, key_ins)) {
        insert_status = insert_status ? 0 : 1;
        set_insert_cursor();
    } else if (is_character(key)) e.type(static_cast<char>(char_of(key)));
    else return false;
    return true;
}

}  // namespace

string_handle create_string(const dialog_handle& d, int y, int x, int view_size, char* buffer,
                            int field_size, history_record* history, void (*down_handler)()) {
    auto s = std::make_unique<string_rec>();
    s->dialog = d.get();
    s->y = (d ? d->y : 0) + y;
    s->x = (d ? d->x : 0) + x;
    s->view_size = std::max(view_size, 0);
    s->field = buffer;
    s->field_size = buffer ? std::max(field_size, 0) : 0;
    s->history = history;
    s->down_handler = down_handler;
    put_string(s);
    const string_rec* rec = s.get();
    on_click_in(click_layer_of(s->dialog), &s->clicks, s->y, s->x, 1, s->view_size,
                [rec](const mouse_event& e) {
                    return e.presses() && rec->reach ? rec->reach() : click_keys{};
                });
    return s;
}

void put_string(const string_handle& s) {
    if (!s || !s->field) return;
    draw(*s, 0, color_data.field_color);
}

std::uint16_t dialog_string(string_handle& s) {
    if (!s || !s->field) return my_getch();
    edit e{*s};
    e.cursor = e.length();
    // The text the field opens with is selected: typing replaces it whole, as operators
    // expect of a name field; any editing key keeps it and edits in place.
    bool selected = e.length() > 0;
    for (;;) {
        e.cursor = std::clamp(e.cursor, 0, std::min(e.length(), std::max(s->field_size - 1, 0)));
        e.scroll_to_cursor();
        draw(*s, e.first, selected ? color_data.list_select_color : color_data.field_focus_color);
        const std::uint16_t key = my_getch_at(s->y, s->x + e.cursor - e.first);
        if (ends_entry(key)) {
            put_string(s);
            return key == key_pad_enter ? key_enter : key;
        }
        if (selected && is_character(key)) {
            s->field[0] = '\0';
            e.cursor = 0;
            e.first = 0;
        }
        selected = false;
        if (is_key(key, key_down)) {
            if (s->down_handler) {
                s->down_handler();
                e.cursor = e.length();
                selected = e.length() > 0;
            }
            continue;
        }
        apply(e, key);
    }
}

void remove_string(string_handle& s) { s.reset(); }
