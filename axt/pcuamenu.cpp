// PCUAMENU: a small table-driven menu widget over the screen kit.
#include "axt/pcuamenu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "axt/axt.h"
#include "platform/term/keys.h"

namespace axt {

namespace {

bool is_separator(const menu_handle& item) { return !item.text || item.text[0] == '\0'; }

// The next entry in the given direction that is not a separator, wrapping at either end.
int step_entry(const menu_handle* menu, int count, int current, int direction) {
    int next = current;
    for (int tries = 0; tries < count; ++tries) {
        next = (next + direction + count) % count;
        if (!is_separator(menu[next])) return next;
    }
    return current;
}

// The help link of an entry: the menu's chapter, "%", and the entry's label without its
// bars, cut to fit the 80-byte link buffer.
std::string entry_help_link(const char* help_prefix, const char* text) {
    std::string link = std::string(help_prefix ? help_prefix : "") + "%";
    for (const char* p = text; p && *p; ++p)
        if (*p != '|') link += *p;
    if (link.size() > 79) link.resize(79);
    return link;
}

// The start of a kit text that fills at most width cells (the '|' take none).
std::string_view visible_part(std::string_view text, int width) {
    int cells = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '|') continue;
        if (++cells > width) return text.substr(0, i);
    }
    return text;
}

}  // namespace

std::uint16_t menu_letter_to_alt(std::uint16_t key) {
    const char low = static_cast<char>(char_of(key));
    if ((low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z')) return alt_key(low);
    return key;
}

void select_menu_item(int y, int x, int width) {
    put_area(y, x - 1, 1, width + 2, 2, ' ', color_data.menu_highlight_color);
}

void put_menu_item(int y, int x, int width, const char* text, const char* hot_key) {
    const std::uint8_t normal = color_data.menu_text_color;
    const std::uint8_t bold = color_data.menu_bold_color;
    put_area(y, x - 1, 1, width + 2, 2, ' ', normal);
    put_text(y, x, text ? text : "", normal, bold);
    if (hot_key) {
        const int length = static_cast<int>(std::strlen(hot_key));
        put_text(y, x + width - length, hot_key, bold, 0);
    }
}

window_handle create_menu(int y, int x, int height, int width, const menu_handle* menu,
                          int count) {
    const std::uint8_t border = color_data.menu_border_color;
    window_handle w = create_window(y, x, height, width + 4, border, border,
                                    color_data.menu_text_color, "", 0, 1, 0, 1);
    for (int i = 0; i < count; ++i) {
        const menu_handle& item = menu[i];
        if (!is_separator(item)) {
            put_menu_item(item.y, item.x, width, item.text, item.hot_key);
            continue;
        }
        // A separator joins the window's own side lines.
        put_char(item.y, x, 195, border);
        put_area(item.y, x + 1, 1, width + 2, 1, 196, 0);
        put_char(item.y, x + width + 3, 180, border);
    }
    return w;
}

constexpr char status_line_keys[] = " |F1| Help \xB3 ";

void put_menu_status_line(const char* text) {
    const std::uint8_t normal = color_data.menu_text_color;
    char line[128];
    std::snprintf(line, sizeof line, "%s%s", status_line_keys, text ? text : "");
    put_area(24, 0, 1, 80, 3, ' ', normal);
    put_text(24, 0, visible_part(line, 80), normal, color_data.menu_bold_color);
}

void click_menu_status_line() { on_key_line(24, status_line_keys, {key_f1}); }

int dialog_selector(const menu_handle* menu, int count, int width, const char* help_prefix) {
    if (!menu || count <= 0) return -1;
    // The pull-down's box as create_menu draws it around the entries; a click on it but on no
    // entry does nothing, one beyond it is the bar's to answer.
    const click_layer clicks(click_outside::falls_through);
    on_click_keys(menu[0].y - 1, menu[0].x - 2, count + 2, width + 4, {});
    for (int i = 0; i < count; ++i)
        if (!is_separator(menu[i]))
            on_click_keys(menu[i].y, menu[i].x - 1, 1, width + 2, {menu[i].key1});
    int current = is_separator(menu[0]) ? step_entry(menu, count, 0, 1) : 0;
    for (;;) {
        const menu_handle& item = menu[current];
        select_menu_item(item.y, item.x, width);
        put_menu_status_line(item.status_line);
        const std::uint16_t key = my_getch_at(item.y, item.x);
        put_menu_item(item.y, item.x, width, item.text, item.hot_key);

        if (key == key_esc) return -1;
        if (key == key_enter) return item.return_value;
        if (is_left(key)) return -2;
        if (is_right(key)) return -3;
        if (key == key_f1) {
            help_system(entry_help_link(help_prefix, item.text));
        } else if (is_up(key)) {
            current = step_entry(menu, count, current, -1);
        } else if (is_down(key)) {
            current = step_entry(menu, count, current, 1);
        } else {
            const std::uint16_t choice = menu_letter_to_alt(key);
            if (choice == 0) continue;
            for (int i = 0; i < count; ++i)
                if (!is_separator(menu[i]) && (menu[i].key1 == choice || menu[i].key2 == choice))
                    return menu[i].return_value;
        }
    }
}

}  // namespace axt
