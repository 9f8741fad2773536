// The list box: rows between a side line and a scroll bar, moved through with the cursor
// keys and a typed prefix.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::uint8_t side_line = 0xB3;  // │
constexpr std::uint8_t arrow_up = 0x1E;   // ▲
constexpr std::uint8_t arrow_down = 0x1F; // ▼
constexpr std::uint8_t track = 0xB1;      // ▒
constexpr std::uint8_t thumb = 0xFE;      // ■

int visible_rows(const list_rec& l) { return std::max(1, l.height); }

void keep_in_range(list_rec& l) {
    int& first = *l.first;
    int& selected = *l.selected;
    if (l.count <= 0) {
        first = selected = 1;
        return;
    }
    int rows = visible_rows(l);
    selected = std::clamp(selected, 1, l.count);
    first = std::clamp(first, 1, std::max(1, l.count - rows + 1));
    if (selected < first) first = selected;
    if (selected >= first + rows) first = selected - rows + 1;
}

std::string_view row_text(const list_rec& l, int index) {
    if (!l.row || index < 0 || index >= l.count) return {};
    return l.row(index);
}

// The thumb's row on a track of at least one cell: where the selected row lies in the list.
int thumb_row(const list_rec& l) {
    const int track_rows = l.height - 2;
    const int at = l.count > 1 ? (*l.selected - 1) * (track_rows - 1) / (l.count - 1) : 0;
    return l.y + 1 + std::clamp(at, 0, track_rows - 1);
}

void draw_scroll_bar(const list_rec& l) {
    int col = l.x + l.width - 1;
    std::uint8_t attr = color_data.scroll_color;
    if (l.height == 1) {
        put_char(l.y, col, thumb, attr);
        return;
    }
    put_char(l.y, col, arrow_up, attr);
    put_char(l.y + l.height - 1, col, arrow_down, attr);
    int track_rows = l.height - 2;
    if (track_rows <= 0) return;
    put_area(l.y + 1, col, track_rows, 1, 3, track, attr);
    put_char(thumb_row(l), col, thumb, attr);
}

void draw_list(const list_rec& l, bool focused) {
    if (l.height <= 0 || l.width <= 0) return;
    int text_width = std::max(0, l.width - 2);
    for (int r = 0; r < l.height; ++r) {
        int number = *l.first + r;  // from 1
        bool is_selected = number == *l.selected && number <= l.count;
        std::uint8_t attr = !is_selected ? color_data.list_color
                            : focused    ? color_data.list_focus_color
                                         : color_data.list_select_color;
        put_char(l.y + r, l.x, side_line, color_data.list_color);
        std::string_view text = row_text(l, number - 1);
        for (int c = 0; c < text_width; ++c) {
            auto ch = c < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c]) : ' ';
            put_char(l.y + r, l.x + 1 + c, ch, attr);
        }
    }
    if (l.width >= 2) draw_scroll_bar(l);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the row, its leading blanks skipped, begins with prefix, regardless of case.
bool starts_with(std::string_view row, std::string_view prefix) {
    auto start = row.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    row.remove_prefix(start);
    if (row.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(row[i]) != lower(prefix[i])) return false;
    return true;
}

// The first row (from 1) that begins with prefix, or 0.
int find_prefix(const list_rec& l, std::string_view prefix) {
    for (int i = 0; i < l.count; ++i)
        if (starts_with(row_text(l, i), prefix)) return i + 1;
    return 0;
}

// A typed character extends the search; when the longer text matches nothing the
// character starts a new search, and when that fails too nothing moves.
void search_typed(list_rec& l, char typed) {
    std::string longer = l.search + typed;
    if (int found = find_prefix(l, longer)) {
        l.search = longer;
        *l.selected = found;
    } else if (int again = find_prefix(l, std::string(1, typed))) {
        l.search.assign(1, typed);
        *l.selected = again;
    } else {
        l.search.clear();
    }
}

bool is_typed_character(std::uint16_t key) {
    auto ch = static_cast<std::uint8_t>(key & 0xFF);
    const bool grey_pad_key = ch == 0xE0 && (key >> 8) != 0;  // E0 and a scan code
    return ch >= 0x20 && !grey_pad_key;
}

// Moves for a cursor key; false when the key is none of them.
bool move(list_rec& l, std::uint16_t key) {
    int rows = visible_rows(l);
    if (is_key(key, key_up)) {
        --*l.selected;
    } else if (is_key(key, key_down)) {
        ++*l.selected;
    } else if (is_key(key, key_pgup)) {
        *l.selected -= rows;
        *l.first -= rows;
    } else if (is_key(key, key_pgdn)) {
        *l.selected += rows;
        *l.first += rows;
    } else if (is_key(key, key_home)) {
        *l.selected = 1;
    } else if (is_key(key, key_end)) {
        *l.selected = l.count;
    } else {
        return false;
    }
    return true;
}

// The scroll bar's cells: the arrows a row, the track above or below the thumb a page.
std::optional<std::uint16_t> scroll_bar_key(const list_rec& l, int row) {
    if (l.height == 1) return std::nullopt;
    if (row == l.y) return key_up;
    if (row == l.y + l.height - 1) return key_down;
    if (row < thumb_row(l)) return key_pgup;
    if (row > thumb_row(l)) return key_pgdn;
    return std::nullopt;
}

click_keys list_click(const list_rec& l, const mouse_event& e) {
    click_keys keys = l.reach ? l.reach() : click_keys{};
    if (e.turns_wheel()) {
        add_keys(keys, e.kind == mouse_kind::wheel_up ? key_up : key_down, wheel_steps);
        return keys;
    }
    if (!e.presses()) return {};
    if (l.width >= 2 && e.col == l.x + l.width - 1) {
        const auto key = scroll_bar_key(l, e.row);
        if (!key) return {};
        keys.push_back(*key);
        return keys;
    }
    const int number = *l.first + e.row - l.y;  // from 1
    if (number > l.count) return {};
    add_keys(keys, number < *l.selected ? key_up : key_down, std::abs(number - *l.selected));
    const bool opens = e.kind == mouse_kind::double_click ||
                       (number == *l.selected && l.opens_on_click);
    if (l.open_key != 0 && opens) keys.push_back(l.open_key);
    return keys;
}

}  // namespace

list_handle create_list(const dialog_handle& d, int y, int x, int height, int width,
                        std::function<std::string_view(int)> rows, int count, int* first,
                        int* selected, const char* search) {
    auto l = std::make_unique<list_rec>();
    l->dialog = d.get();
    l->y = (d ? d->y : 0) + y;
    l->x = (d ? d->x : 0) + x;
    l->height = height;
    l->width = width;
    l->row = std::move(rows);
    l->count = std::max(count, 0);
    l->first = first ? first : &l->own_first;
    l->selected = selected ? selected : &l->own_selected;
    if (search && *search) {
        if (int found = find_prefix(*l, search)) {
            l->search = search;
            *l->selected = found;
        }
    }
    keep_in_range(*l);
    draw_list(*l, false);
    const list_rec* rec = l.get();
    on_click_in(click_layer_of(l->dialog), &l->clicks, l->y, l->x, l->height, l->width,
                [rec](const mouse_event& e) { return list_click(*rec, e); });
    return l;
}

std::uint16_t dialog_list(list_handle& l) {
    if (!l) return my_getch();
    // A search belongs to one run of the list: typing after a command starts afresh.
    l->search.clear();
    for (;;) {
        keep_in_range(*l);
        draw_list(*l, true);
        my_gotoyx(l->y + *l->selected - *l->first, l->x + 1);
        std::uint16_t key = my_getch();
        if (is_critical(key)) {
            draw_list(*l, false);
            return key;
        }
        if (move(*l, key))
            l->search.clear();
        else if (is_typed_character(key))
            search_typed(*l, static_cast<char>(key & 0xFF));
    }
}

void remove_list(list_handle& l) { l.reset(); }
