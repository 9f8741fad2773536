// The hypertext help viewer: one window that shows a chapter of a help file, scrolls it,
// moves between its links and follows them, with a way back along the links followed.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/help_file.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"
#include "platform/term/keys.h"

namespace {

// The window leaves the menu bar (row 0) and the key line (row 24) free, its shadow included.
constexpr int win_y = 1, win_x = 2, win_height = 22, win_width = 76;
constexpr int text_y = win_y + 1, text_x = win_x + 2;
constexpr int text_rows = win_height - 2;
constexpr int text_cols = win_width - 4;
constexpr int key_line_row = 24;
constexpr std::size_t history_limit = 100;

constexpr std::string_view help_on_help = "HYPE^*";
constexpr char key_line[] =
    " |F1| Help on Help  |Tab| Next Link  |\x11\xC4\xD9| Follow Link  |BS| Back  |Esc| Close";

// One chapter on screen: where it came from, how it is laid out and how it is being viewed.
struct help_view {
    std::string path;  // the file it came from
    std::string title;
    help_page page;
    int top = 0;
    int selected = -1;  // index into page.links, -1 for none
    std::optional<help_mark> mark;
};

// Files read during one help session, so following links back and forth reads each once.
using document_cache = std::map<std::string, help_document>;

int max_top(const help_view& v) {
    return std::max(0, static_cast<int>(v.page.lines.size()) - text_rows);
}

bool link_visible(const help_view& v, int index) {
    const int line = v.page.links[static_cast<std::size_t>(index)].line;
    return line >= v.top && line < v.top + text_rows;
}

void scroll_to_line(help_view& v, int line) {
    if (line < v.top) v.top = line;
    if (line >= v.top + text_rows) v.top = line - text_rows + 1;
    v.top = std::clamp(v.top, 0, max_top(v));
}

// The first link on screen, so that Enter follows what the operator sees first.
void select_first_visible_link(help_view& v) {
    v.selected = -1;
    for (std::size_t i = 0; i < v.page.links.size(); ++i)
        if (link_visible(v, static_cast<int>(i))) {
            v.selected = static_cast<int>(i);
            return;
        }
}

// The first link from the top of the screen down (forward), or from its bottom up.
int first_link_on_screen(const help_view& v, int direction) {
    const int count = static_cast<int>(v.page.links.size());
    if (direction > 0) {
        for (int i = 0; i < count; ++i)
            if (v.page.links[static_cast<std::size_t>(i)].line >= v.top) return i;
        return 0;
    }
    for (int i = count - 1; i >= 0; --i)
        if (v.page.links[static_cast<std::size_t>(i)].line < v.top + text_rows) return i;
    return count - 1;
}

void step_link(help_view& v, int direction) {
    const int count = static_cast<int>(v.page.links.size());
    if (count == 0) return;
    // A selection scrolled out of sight starts over from what is on screen.
    if (v.selected < 0 || !link_visible(v, v.selected))
        v.selected = first_link_on_screen(v, direction);
    else
        v.selected = (v.selected + direction + count) % count;
    scroll_to_line(v, v.page.links[static_cast<std::size_t>(v.selected)].line);
}

std::string file_label(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link names, read (once per session); reports a file that cannot be read.
const help_document* document_for(const help_target& target, const std::string& current_path,
                                  document_cache& cache, std::string& path) {
    const std::vector<std::string> candidates =
        help_link_paths(target, current_path, help_file);

    bool too_large = false;
    for (const std::string& candidate : candidates) {
        if (auto found = cache.find(candidate); found != cache.end()) {
            path = candidate;
            return &found->second;
        }
        help_document doc;
        const help_load result = load_help_document(candidate, doc);
        if (result == help_load::ok) {
            path = candidate;
            return &cache.emplace(candidate, std::move(doc)).first->second;
        }
        too_large = too_large || result == help_load::too_large;
    }
    const std::string shown = target.has_file && !target.file.empty()
                                  ? target.file
                                  : file_label(candidates.front());
    const std::string problem = too_large ? "Help File Too Large" : "Help File Not Found";
    error_panel(shown.empty() ? problem : problem + ": " + shown);
    return nullptr;
}

// The view a link leads to, or nothing after the operator has been told what is missing.
std::optional<help_view> open_link(std::string_view link, const std::string& current_path,
                                   document_cache& cache) {
    const help_target target = parse_help_link(link);
    help_view v;
    const help_document* doc = document_for(target, current_path, cache, v.path);
    if (!doc) return std::nullopt;
    const help_chapter* chapter = find_help_chapter(*doc, target.chapter);
    if (!chapter) {
        error_panel("Help Chapter Not Found: " + target.chapter);
        return std::nullopt;
    }
    v.title = chapter->title;
    v.page = lay_out_help_chapter(*chapter, text_cols);
    if (!target.text.empty()) {
        v.mark = find_help_text(v.page, target.text);
        if (!v.mark) {
            error_panel("Help Text Not Found: " + target.text);
            return std::nullopt;
        }
        v.top = std::min(v.mark->line, max_top(v));
    }
    select_first_visible_link(v);
    return v;
}

// ---- drawing --------------------------------------------------------------------------

window_handle open_window(const help_view& v) {
    std::string title = v.title.substr(0, static_cast<std::size_t>(win_width - 6));
    return create_window(win_y, win_x, win_height, win_width, color_data.dialog_border_color,
                         color_data.dialog_title_color, color_data.help_text_color, title, 1, 2,
                         0, 1);
}

// The kit's table has no entries of its own for these two; these differ from the help's
// text and link colours in both the colour and the monochrome table.
std::uint8_t selected_link_attr() { return color_data.dialog_title_color; }
std::uint8_t found_text_attr() { return color_data.field_color; }

void paint_cells(int row, int col, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        put_char(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
}

void recolour(const help_view& v, int line, int col, int length, std::uint8_t attr) {
    if (line < v.top || line >= v.top + text_rows) return;
    const int len = std::min(length, text_cols - col);
    if (len > 0) put_area(text_y + line - v.top, text_x + col, 1, len, 2, ' ', attr);
}

void paint_view(const help_view& v) {
    put_area(text_y, text_x - 1, text_rows, text_cols + 2, 3, ' ', color_data.help_text_color);
    for (int row = 0; row < text_rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(v.top + row);
        if (line >= v.page.lines.size()) break;
        paint_cells(text_y + row, text_x, v.page.lines[line], color_data.help_text_color);
    }
    for (std::size_t i = 0; i < v.page.links.size(); ++i) {
        const help_link& link = v.page.links[i];
        const bool chosen = static_cast<int>(i) == v.selected;
        recolour(v, link.line, link.col, link.length,
                 chosen ? selected_link_attr() : color_data.help_link_color);
    }
    if (v.mark) recolour(v, v.mark->line, v.mark->col, v.mark->length, found_text_attr());

    // Arrows on the right border tell that there is more above or below.
    const int border_col = win_x + win_width - 1;
    const std::uint8_t border = color_data.dialog_border_color;
    put_char(text_y, border_col, v.top > 0 ? 0x1E : 0xBA, border);
    put_char(text_y + text_rows - 1, border_col, v.top < max_top(v) ? 0x1F : 0xBA, border);
}

void paint_key_line() {
    put_area(key_line_row, 0, 1, 80, 3, ' ', color_data.menu_text_color);
    put_text(key_line_row, 0, key_line, color_data.menu_text_color, color_data.menu_bold_color);
}

// ---- the mouse ------------------------------------------------------------------------

// The link shown at a cell of the text, or -1.
int link_at(const help_view& v, int row, int col) {
    const int line = v.top + row - text_y;
    const int at = col - text_x;
    for (std::size_t i = 0; i < v.page.links.size(); ++i) {
        const help_link& link = v.page.links[i];
        if (link.line == line && at >= link.col && at < link.col + link.length)
            return static_cast<int>(i);
    }
    return -1;
}

// The Tabs (or Shift-Tabs) that select a link on screen, the fewer of the two ways, as the
// viewer's own steps take them.
click_keys steps_to_link(const help_view& v, int target) {
    if (v.selected == target) return {};
    const int count = static_cast<int>(v.page.links.size());
    click_keys best;
    for (const int direction : {1, -1}) {
        help_view trial = v;
        for (int n = 1; n <= count; ++n) {
            step_link(trial, direction);
            if (trial.selected != target) continue;
            if (best.empty() || n < static_cast<int>(best.size()))
                best.assign(static_cast<std::size_t>(n), direction > 0 ? key_tab : key_shift_tab);
            break;
        }
    }
    return best;
}

click_keys help_click(const help_view& v, const mouse_event& e) {
    if (e.turns_wheel()) {
        click_keys keys;
        add_keys(keys, e.kind == mouse_kind::wheel_up ? key_up : key_down, wheel_steps);
        return keys;
    }
    const int link = link_at(v, e.row, e.col);
    if (link < 0) return {};
    click_keys keys = steps_to_link(v, link);
    keys.push_back(key_enter);
    return keys;
}

// ---- the session ----------------------------------------------------------------------

// What the viewer covers and changes outside its window, put back however it ends.
struct screen_guard {
    screen_save key_row = get_screen(key_line_row, 0, 1, 80);
    int row = my_wherey(), col = my_wherex();
    screen_guard() { my_setcursor(cursor_hidden); }
    ~screen_guard() {
        put_screen(key_row);
        my_gotoyx(row, col);
        set_insert_cursor();
    }
    screen_guard(const screen_guard&) = delete;
    screen_guard& operator=(const screen_guard&) = delete;
};

void run_viewer(help_view first, document_cache& cache) {
    screen_guard guard;
    help_view view = std::move(first);
    const click_layer clicks;  // after the view its areas read, so they go first
    paint_key_line();
    on_key_line(key_line_row, key_line, {key_f1, key_tab, key_enter, key_backspace, key_esc});
    on_click(win_y, win_x, win_height, win_width,
             [&view](const mouse_event& e) { return help_click(view, e); });
    std::vector<help_view> history;
    window_handle window = open_window(view);

    auto go_to = [&](help_view next) {
        if (history.size() == history_limit) history.erase(history.begin());
        history.push_back(std::move(view));
        view = std::move(next);
        remove_window(window);
        window = open_window(view);
    };

    for (;;) {
        paint_view(view);
        const std::uint16_t k = my_getch();
        switch (k) {
        case key_esc:
            remove_window(window);
            return;
        case key_up:
        case cursor_block_key(key_up):
            view.top = std::max(0, view.top - 1);
            break;
        case key_down:
        case cursor_block_key(key_down):
            view.top = std::min(max_top(view), view.top + 1);
            break;
        case key_pgup:
        case cursor_block_key(key_pgup):
            view.top = std::max(0, view.top - text_rows);
            break;
        case key_pgdn:
        case cursor_block_key(key_pgdn):
            view.top = std::min(max_top(view), view.top + text_rows);
            break;
        case key_home:
        case cursor_block_key(key_home):
            view.top = 0;
            break;
        case key_end:
        case cursor_block_key(key_end):
            view.top = max_top(view);
            break;
        case key_tab:
            step_link(view, 1);
            break;
        case key_shift_tab:
            step_link(view, -1);
            break;
        case key_enter:
        case key_pad_enter:
            if (view.selected >= 0 && link_visible(view, view.selected)) {
                const std::string target =
                    view.page.links[static_cast<std::size_t>(view.selected)].target;
                if (auto next = open_link(target, view.path, cache)) go_to(std::move(*next));
            }
            break;
        case key_f1:
            if (auto next = open_link(help_on_help, view.path, cache)) go_to(std::move(*next));
            break;
        case key_backspace:
            if (!history.empty()) {
                view = std::move(history.back());
                history.pop_back();
                remove_window(window);
                window = open_window(view);
            }
            break;
        default:
            break;
        }
    }
}

}  // namespace

void help_system(std::string_view link) {
    document_cache cache;
    // A link without a file names a chapter of the program's help file.
    auto first = open_link(link, help_file, cache);
    // Without a screen there is nobody to read the chapter; what is missing was still told.
    if (first && term_is_open()) run_viewer(std::move(*first), cache);
}
