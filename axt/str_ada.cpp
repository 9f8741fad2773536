// Fixed-width entry of frequency and offset texts: the text never gets shorter, the cursor
// stays over the text, and the typing mode is the shape of the hardware cursor.
#include "axt/axt.h"
#include "axt/str_ada.h"
#include "axt/keyin.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/term/keys.h"

namespace axt {

namespace {

constexpr std::uint8_t field_attr = 0x1F;   // bright white on blue, whatever the colours say
constexpr char freed_cell = '\xB0';         // light shade: a cell emptied by a deletion
constexpr char freed_field = '0';           // the same cell in the text itself

constexpr std::uint16_t key_block_del = cursor_block_key(key_del);
// The keypad's Del with NumLock on is its full stop; typed into a field it is the character.
constexpr std::uint16_t key_pad_stop = key_pad_del, key_stop = char_only_key('.');

constexpr std::array<std::uint16_t, 9> ignored_keys{
    key_up,   cursor_block_key(key_up),   key_pgup, cursor_block_key(key_pgup), key_pad_centre,
    key_down, cursor_block_key(key_down), key_pgdn, cursor_block_key(key_pgdn)};
constexpr std::array<std::uint16_t, 12> editing_keys{
    key_backspace, key_home,  cursor_block_key(key_home),  key_left,
    cursor_block_key(key_left), key_right, cursor_block_key(key_right), key_end,
    cursor_block_key(key_end),  key_ins,   cursor_block_key(key_ins),   key_del};

// Alt with a letter (Q..P, A..L, Z..M rows) and Alt with a top-row digit.
constexpr std::string_view alt_characters = "QWERTYUIOPASDFGHJKLZXCVBNM1234567890";
constexpr auto alt_keys = [] {
    std::array<std::uint16_t, alt_characters.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = alt_key(alt_characters[i]);
    return keys;
}();

template <std::size_t N>
bool is_one_of(std::uint16_t key, const std::array<std::uint16_t, N>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool is_printable(std::uint16_t key) {
    const unsigned c = char_of(key);
    return c >= 0x20 && c <= 0x7E;
}

// The field being edited: the text, its display copy and the cursor column.
struct entry {
    string_rec& s;
    int size;          // cells edited: view_size, which equals field_size
    std::string view;  // the display copy
    int x, p_mini, p_max;

    int pos() const { return x - p_mini; }
    std::size_t at(int i) const { return static_cast<std::size_t>(i); }

    void draw_cell(int i) const {
        put_char(s.y, p_mini + i, static_cast<std::uint8_t>(view[at(i)]), field_attr);
    }
    void draw_all() const {
        for (int i = 0; i < size; ++i) draw_cell(i);
    }
    void place_cursor() const { my_gotoyx(s.y, x); }
    void advance() {
        if (x < p_max) ++x;
    }

    void insert(char c) {
        for (int i = size - 1; i > pos(); --i) {
            view[at(i)] = view[at(i - 1)];
            s.field[i] = s.field[i - 1];
        }
        view[at(pos())] = c;
        s.field[pos()] = c;
        draw_all();
        advance();
    }
    void overtype(char c) {
        view[at(pos())] = c;
        s.field[pos()] = c;
        draw_cell(pos());
        advance();
    }
    // Closes the gap at position from: what follows moves one place left, the last cell
    // is freed.
    void close_gap(int from) {
        for (int i = from; i < size - 1; ++i) {
            view[at(i)] = view[at(i + 1)];
            s.field[i] = s.field[i + 1];
        }
        view[at(size - 1)] = freed_cell;
        s.field[size - 1] = freed_field;
        draw_all();
    }
    bool backspace() {
        if (x == p_mini) return false;
        close_gap(pos() - 1);
        --x;
        return true;
    }
    void delete_here() {
        if (view[at(pos())] != freed_cell) close_gap(pos());
    }
    void end() {
        const auto freed = view.find(freed_cell);
        x = freed == std::string::npos ? p_max : p_mini + static_cast<int>(freed);
    }
    void right() {
        if (view[at(pos())] != freed_cell && x < p_max) ++x;
    }
};

bool insert_mode() { return (GET_CURSOR() >> 8 & 0x0F) != 0; }

void toggle_typing_mode() { my_setcursor(insert_mode() ? cursor_block : cursor_underline); }

// Acts on a key of result 1; true when the cursor moved or may have moved.
bool act(entry& e, std::uint16_t key) {
    if (key == key_del || key == key_pad_del) {
        e.delete_here();
        return false;
    }
    if (key == key_backspace) return e.backspace();
    if (is_key(key, key_home)) e.x = e.p_mini;
    else if (is_key(key, key_end)) e.end();
    else if (is_key(key, key_left)) e.x = std::max(e.x - 1, e.p_mini);
    else if (is_key(key, key_right)) e.right();
    else if (is_key(key, key_ins)) {
        toggle_typing_mode();
        return false;
    } else {
        const char c = static_cast<char>(char_of(key));
        if (insert_mode()) e.insert(c);
        else e.overtype(c);
    }
    return true;
}

}  // namespace

unsigned char is_member_string_char(std::uint16_t* data) {
    if (*data == key_pad_stop) *data = key_stop;
    if (*data == key_block_del) {
        *data = key_del;
        return 1;
    }
    if (*data == key_del) {
        *data = key_pad_del;
        return 1;
    }
    if (is_one_of(*data, ignored_keys)) return 2;
    if (is_printable(*data)) return 1;
    if (is_one_of(*data, editing_keys) || *data == key_pad_del) return 1;
    return 0;
}

unsigned char is_alt_key(std::uint16_t key) { return is_one_of(key, alt_keys) ? 1 : 0; }

std::uint16_t dialog_string_ada(string_handle& string_handle_ptr) {
    string_rec& s = *string_handle_ptr;
    // The field must hold exactly view_size characters; never edit beyond either size.
    const int size = std::max(0, std::min(s.view_size, s.field_size));
    entry e{s, size, std::string(s.field, static_cast<std::size_t>(size)), s.x, s.x,
            s.x + size - 1};
    my_gotoyx(s.y, s.x);
    e.draw_all();

    std::uint16_t key = GETKEY();
    for (;;) {
        const unsigned char kind = size > 0 ? is_member_string_char(&key) : 0;
        if (kind == 0) break;
        if (kind == 1 && act(e, key)) e.place_cursor();
        key = GETKEY();
    }
    if (key == key_pad_enter) key = key_enter;
    if (is_alt_key(key)) put_string(string_handle_ptr);
    return key;
}

}  // namespace axt
