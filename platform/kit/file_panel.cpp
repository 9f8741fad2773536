// The file panel: a file name field with its history, the folder being looked at, a list of
// its folders and of the files that match the pattern, and OK, Cancel and Help.
//
// The panel walks folders on its own and never changes the program's current folder; the
// name it hands back is relative to the current folder where the file lies below it.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace {

constexpr int name_capacity = 80;    // characters of the name buffer, without its NUL
constexpr int pattern_capacity = 9;  // characters of the pattern buffer, without its NUL
constexpr int history_limit = 10;

constexpr int panel_y = 3, panel_height = 19, panel_width = 62;
constexpr int field_row = 2, field_col = 13, field_view = 46;
constexpr int folder_row = 4;
constexpr int list_row = 7, list_col = 2, list_height = 8, list_width = 40;
constexpr int button_row = 16;

constexpr std::uint16_t key_alt_n = alt_key('N'), key_alt_f = alt_key('F'),
                        key_alt_o = alt_key('O'), key_alt_c = alt_key('C'),
                        key_alt_h = alt_key('H');

enum class item { name, list, ok, cancel, help };
constexpr int item_count = 5;

constexpr std::array<std::uint16_t, 11> panel_keys = {
    key_enter, key_pad_enter, key_esc,   key_tab,   key_shift_tab, key_f1,
    key_alt_n, key_alt_f,     key_alt_o, key_alt_c, key_alt_h};


// The panel's state while it is up: the kit's one file panel at a time.
struct panel_state {
    std::string folder;   // absolute, without a trailing '/' except for the root
    std::string pattern;  // at most pattern_capacity characters
    std::array<char, name_capacity + 1> field{};
    std::vector<std::string> rows;       // what the list shows
    std::vector<dos_dir_entry> entries;  // the same, as folder entries
    int first = 1, selected = 1;
    history_record* history = nullptr;
    item focus = item::name;
};
panel_state panel;
string_handle name_field;

bool has_wildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

std::string join(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The canonical absolute folder a name denotes, or empty when it is no folder.
std::string canonical_folder(const std::string& path) {
    std::string resolved = dos_resolve(path);
    if (!dos_is_directory(resolved)) return {};
    char* real = ::realpath(resolved.c_str(), nullptr);
    if (!real) return {};
    std::string result = real;
    std::free(real);
    return result;
}

// The name as the caller holds it: relative when it lies below the current folder.
std::string caller_name(const std::string& full) {
    std::string cwd = dos_getcwd();
    if (cwd != "/") cwd += '/';
    if (full.size() > cwd.size() && full.compare(0, cwd.size(), cwd) == 0)
        return full.substr(cwd.size());
    return full;
}

void load_entries() {
    panel.entries.clear();
    panel.rows.clear();
    // Names beginning with a dot are hidden on Linux; only the way up is offered of them.
    auto hidden = [](const dos_dir_entry& e) { return e.name[0] == '.' && e.name != ".."; };
    for (auto& e : dos_find(panel.folder, "*"))
        if (e.is_directory && !hidden(e)) panel.entries.push_back(e);
    for (auto& e : dos_find(panel.folder, panel.pattern))
        if (!e.is_directory && !hidden(e)) panel.entries.push_back(e);
    for (auto& e : panel.entries) panel.rows.push_back(e.is_directory ? e.name + "/" : e.name);
    panel.first = panel.selected = 1;
}

void set_field(std::string_view text) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(name_capacity));
    std::memcpy(panel.field.data(), text.data(), n);
    panel.field[n] = '\0';
    put_string(name_field);
}

// The folder line: the tail of a long path, so the part nearest the files stays in view.
void draw_folder(const dialog_handle& d) {
    constexpr int width = panel_width - 4;
    std::string shown = "Folder: " + panel.folder;
    if (static_cast<int>(shown.size()) > width)
        shown = "Folder: ..." + panel.folder.substr(panel.folder.size() - (width - 11));
    // Written cell by cell: a '|' in a folder name is a character, not an attribute switch.
    put_area(d->y + folder_row, d->x + 2, 1, width, 3, ' ', color_data.dialog_text_color);
    for (std::size_t i = 0; i < shown.size(); ++i)
        put_char(d->y + folder_row, d->x + 2 + static_cast<int>(i),
                 static_cast<std::uint8_t>(shown[i]), color_data.dialog_text_color);
}

list_handle make_list(const dialog_handle& d) {
    list_handle list = create_list(
        d, list_row, list_col, list_height, list_width,
        [](int i) -> std::string_view { return panel.rows[static_cast<std::size_t>(i)]; },
        static_cast<int>(panel.rows.size()), &panel.first, &panel.selected, nullptr);
    list->reach = [] { return panel.focus == item::list ? click_keys{} : click_keys{key_alt_f}; };
    list->open_key = key_enter;  // a double click opens the name, as Enter on it does
    return list;
}

void show_folder(const dialog_handle& d, list_handle& list) {
    load_entries();
    draw_folder(d);
    remove_list(list);
    list = make_list(d);
}

bool move_to_folder(const dialog_handle& d, list_handle& list, const std::string& target) {
    std::string folder = canonical_folder(join(panel.folder, target));
    if (folder.empty()) return false;
    panel.folder = folder;
    show_folder(d, list);
    return true;
}

void remember(history_record* history, const std::string& name) {
    if (!history) return;
    auto& list = history->list;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    list.insert(list.begin(), name);
    if (static_cast<int>(list.size()) > history_limit) list.resize(history_limit);
    history->count = static_cast<int>(list.size());
    history->max_strlen = 0;
    for (auto& n : list)
        history->max_strlen = std::max(history->max_strlen, static_cast<int>(n.size()));
}

// Down in the name field: the names accepted before, to pick one into the field.
void open_history() {
    history_record* history = panel.history;
    if (!history || history->list.empty()) return;
    const int rows = std::min(static_cast<int>(history->list.size()), 6);
    constexpr std::array<std::uint16_t, 3> keys = {key_enter, key_pad_enter, key_esc};
    const int left = (screen_cols - panel_width) / 2 + field_col - 1;
    dialog_handle d = create_dialog(panel_y + field_row + 1, left, rows + 2, field_view + 4, "",
                                    keys.data(), static_cast<int>(keys.size()));
    int first = 1, selected = 1;
    list_handle l = create_list(
        d, 1, 1, rows, field_view + 2,
        [history](int i) -> std::string_view { return history->list[static_cast<std::size_t>(i)]; },
        static_cast<int>(history->list.size()), &first, &selected, nullptr);
    l->open_key = key_enter;
    std::uint16_t key = dialog_list(l);
    remove_list(l);
    remove_dialog(d);
    if (key != key_esc && selected >= 1 && selected <= static_cast<int>(history->list.size()))
        set_field(history->list[static_cast<std::size_t>(selected - 1)]);
}

enum class outcome { stay, accepted, cancelled };

// A typed pattern, with or without a folder before it: the folder is entered, the pattern
// listed and kept.
void take_pattern(const dialog_handle& d, list_handle& list, const std::string& text) {
    const auto slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    const std::string spec = text.substr(folder.size());
    if (spec.size() > static_cast<std::size_t>(pattern_capacity) || has_wildcard(folder)) {
        error_panel("Invalid File Name Pattern");
        return;
    }
    if (!folder.empty() && !move_to_folder(d, list, folder)) {
        error_panel("Folder Not Found");
        return;
    }
    panel.pattern = spec;
    show_folder(d, list);
    set_field(panel.pattern);
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes what the name field holds: a pattern lists it, a folder is entered, any other text
// is the chosen name.
outcome take_field(const dialog_handle& d, list_handle& list, std::string& chosen) {
    const std::string text = trimmed(panel.field.data());
    if (text.empty()) return outcome::stay;
    if (has_wildcard(text)) {
        take_pattern(d, list, text);
        return outcome::stay;
    }
    if (move_to_folder(d, list, text)) {
        set_field(panel.pattern);
        return outcome::stay;
    }
    if (text.back() == '/') {
        error_panel("Folder Not Found");
        return outcome::stay;
    }
    std::string full = join(panel.folder, text);
    chosen = caller_name(full);
    if (chosen.size() > static_cast<std::size_t>(name_capacity)) {
        error_panel("File Name Too Long");
        return outcome::stay;
    }
    return outcome::accepted;
}

// Enter on a list row: a folder is entered, a file chosen.
outcome take_row(const dialog_handle& d, list_handle& list, std::string& chosen) {
    if (panel.selected < 1 || panel.selected > static_cast<int>(panel.entries.size()))
        return outcome::stay;
    const dos_dir_entry entry = panel.entries[static_cast<std::size_t>(panel.selected - 1)];
    if (entry.is_directory) {
        move_to_folder(d, list, entry.name);
        set_field(panel.pattern);
        return outcome::stay;
    }
    set_field(entry.name);
    return take_field(d, list, chosen);
}

struct panel_buttons {
    button_handle ok, cancel, help;
    explicit panel_buttons(const dialog_handle& d)
        : ok(create_button(d, button_row, 12, "   |O|K   ")),
          cancel(create_button(d, button_row, 26, " |C|ancel ")),
          help(create_button(d, button_row, 40, "  |H|elp  ")) {
        ok->stands_for = key_alt_o;
        cancel->stands_for = key_alt_c;
        help->stands_for = key_alt_h;
    }
    ~panel_buttons() {
        remove_button(ok);
        remove_button(cancel);
        remove_button(help);
    }
};

item next_item(item i, int step) {
    int n = (static_cast<int>(i) + step + item_count) % item_count;
    return static_cast<item>(n);
}

std::uint16_t run_item(item focus, list_handle& list, panel_buttons& b) {
    switch (focus) {
        case item::name: return dialog_string(name_field);
        case item::list: return dialog_list(list);
        case item::ok: return dialog_button(b.ok);
        case item::cancel: return dialog_button(b.cancel);
        case item::help: return dialog_button(b.help);
    }
    return key_esc;
}

bool is_button(item i) { return i == item::ok || i == item::cancel || i == item::help; }
bool moves_on(std::uint16_t key) { return is_key(key, key_right) || is_key(key, key_down); }
bool moves_back(std::uint16_t key) { return is_key(key, key_left) || is_key(key, key_up); }

// A pressed button as the key that does the same, keypad Enter as Enter.
std::uint16_t as_command(item focus, std::uint16_t key) {
    if (key == key_pad_enter) return key_enter;
    if (key != key_space) return key;
    switch (focus) {
        case item::ok: return key_enter;
        case item::cancel: return key_esc;
        case item::help: return key_f1;
        default: return key;
    }
}

void draw_labels(const dialog_handle& d) {
    put_text(d->y + field_row, d->x + 2, "File |N|ame:", color_data.dialog_text_color,
             color_data.dialog_bold_color);
    put_text(d->y + list_row - 1, d->x + list_col,
             "|F|olders and files:", color_data.dialog_text_color, color_data.dialog_bold_color);
}

}  // namespace

std::uint16_t file_panel(const char* title, int first_item, char* name, char* pattern,
                         history_record* history, int, const char*) {
    panel = panel_state{};
    panel.history = history;
    panel.folder = canonical_folder(dos_getcwd());
    if (panel.folder.empty()) panel.folder = dos_getcwd();
    panel.pattern = "*.*";
    if (pattern && *pattern) panel.pattern.assign(pattern, strnlen(pattern, pattern_capacity));
    if (name) std::strncpy(panel.field.data(), name, name_capacity);

    dialog_handle d =
        create_dialog(panel_y, (screen_cols - panel_width) / 2, panel_height, panel_width,
                      title ? title : "", panel_keys.data(), static_cast<int>(panel_keys.size()));
    draw_labels(d);
    name_field = create_string(d, field_row, field_col, field_view, panel.field.data(),
                               name_capacity, history, open_history);
    name_field->reach = [] {
        return panel.focus == item::name ? click_keys{} : click_keys{key_alt_n};
    };
    list_handle list;
    show_folder(d, list);
    outcome result = outcome::stay;
    std::string chosen;
    {
        panel_buttons buttons(d);
        item& focus = panel.focus;  // where a click finds it
        focus = first_item == 2 ? item::list : item::name;
        while (result == outcome::stay) {
            const std::uint16_t key = as_command(focus, run_item(focus, list, buttons));
            if (key == key_esc || key == key_alt_c)
                result = outcome::cancelled;
            else if (key == key_f1 || key == key_alt_h)
                help_system("FILE_PROMPT");
            else if (key == key_tab || (is_button(focus) && moves_on(key)))
                focus = next_item(focus, 1);
            else if (key == key_shift_tab || (is_button(focus) && moves_back(key)))
                focus = next_item(focus, -1);
            else if (key == key_alt_n)
                focus = item::name;
            else if (key == key_alt_f)
                focus = item::list;
            else if (key == key_enter && focus == item::list)
                result = take_row(d, list, chosen);
            else if (key == key_enter || key == key_alt_o) {
                result = take_field(d, list, chosen);
                focus = item::name;
            }
        }
    }
    remove_list(list);
    remove_string(name_field);
    remove_dialog(d);
    if (result == outcome::cancelled) return key_esc;
    if (name) {
        std::memcpy(name, chosen.data(), chosen.size());
        name[chosen.size()] = '\0';
    }
    if (pattern) {
        std::memcpy(pattern, panel.pattern.data(), panel.pattern.size());
        pattern[panel.pattern.size()] = '\0';
    }
    remember(history, chosen);
    return key_enter;
}
