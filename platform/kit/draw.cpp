// Drawing into the cell buffer: cells, areas, '|'-switched text, boxes and saved rectangles.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>

color_table color_data;
std::string help_file;
int insert_status = 1;

namespace {

// The usual text-mode CUA look: grey menu bar and dialogs, blue highlight, red error box.
constexpr color_table colour_table = {
    .menu_text_color = 0x70,
    .menu_highlight_color = 0x1F,
    .menu_bold_color = 0x74,
    .menu_border_color = 0x70,
    .error_color = 0x4F,
    .dialog_text_color = 0x70,
    .dialog_bold_color = 0x74,
    .dialog_border_color = 0x70,
    .dialog_title_color = 0x7F,
    .field_color = 0x30,
    .field_focus_color = 0x1F,
    .button_color = 0x30,
    .button_bold_color = 0x34,
    .button_focus_color = 0x1F,
    .button_focus_bold_color = 0x1E,
    .list_color = 0x30,
    .list_select_color = 0x3F,
    .list_focus_color = 0x1F,
    .scroll_color = 0x31,
    .radio_color = 0x70,
    .radio_bold_color = 0x74,
    .radio_focus_color = 0x7F,
    .help_text_color = 0x1F,
    .help_link_color = 0x1E,
    .shadow_color = 0x08,
};

// A monochrome adapter knows normal, inverse, bright and underlined cells only.
constexpr color_table monochrome_table = {
    .menu_text_color = 0x07,
    .menu_highlight_color = 0x70,
    .menu_bold_color = 0x0F,
    .menu_border_color = 0x07,
    .error_color = 0x70,
    .dialog_text_color = 0x07,
    .dialog_bold_color = 0x0F,
    .dialog_border_color = 0x07,
    .dialog_title_color = 0x0F,
    .field_color = 0x01,
    .field_focus_color = 0x70,
    .button_color = 0x07,
    .button_bold_color = 0x0F,
    .button_focus_color = 0x70,
    .button_focus_bold_color = 0x7F,
    .list_color = 0x07,
    .list_select_color = 0x0F,
    .list_focus_color = 0x70,
    .scroll_color = 0x07,
    .radio_color = 0x07,
    .radio_bold_color = 0x0F,
    .radio_focus_color = 0x0F,
    .help_text_color = 0x07,
    .help_link_color = 0x70,
    .shadow_color = 0x08,
};

bool on_screen(int y, int x) { return y >= 0 && y < screen_rows && x >= 0 && x < screen_cols; }

// Does no range check: callers must first pass on_screen() or take their coordinates from clip().
screen_element& cell(int y, int x) { return screen_buffer[y * screen_cols + x]; }

// The part of a rectangle that lies on the screen, as [top, bottom) and [left, right); wide
// arithmetic so that no size a caller passes can overflow.
struct span {
    int first, last;
};
// A negative length counts as zero, and last is never below first. With a limit of 80, start -3
// and length 10 give [0, 7), start 78 and length 5 give [78, 80), and start 90 gives the empty
// [80, 80).
span clip(int start, int length, int limit) {
    long long end = static_cast<long long>(start) + std::max(length, 0);
    return {std::clamp(start, 0, limit), static_cast<int>(std::clamp<long long>(end, 0, limit))};
}

// Box characters (code page 437) of one style: corners and sides.
struct box_glyphs {
    std::uint8_t top_left, top, top_right, left, right, bottom_left, bottom, bottom_right;
};
constexpr box_glyphs single_box = {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
constexpr box_glyphs double_box = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
// Single lines top and left, double lines right and bottom: the raised look of a dialog.
constexpr box_glyphs raised_box = {0xDA, 0xC4, 0xB7, 0xB3, 0xBA, 0xD4, 0xCD, 0xBC};

}  // namespace

// Adapter 1 forces the colour table and 0 the monochrome one; any other value leaves the choice to
// the terminal, which is therefore opened first.
void init_pcua(int adapter) {
    if (!term_is_open()) term_open();
    bool colour = adapter == 1 || (adapter != 0 && term_has_color());
    color_data = colour ? colour_table : monochrome_table;
}

void close_pcua() { term_close(); }

// Cells off the screen are dropped silently. Text, boxes and restored rectangles rely on this and
// may run over an edge.
void put_char(int y, int x, std::uint8_t ch, std::uint8_t attr) {
    if (on_screen(y, x)) cell(y, x) = {ch, attr};
}

void put_area(int y, int x, int height, int width, int mode, std::uint8_t ch,
              std::uint8_t attr) {
    span rows = clip(y, height, screen_rows), cols = clip(x, width, screen_cols);
    for (int r = rows.first; r < rows.last; ++r)
        for (int c = cols.first; c < cols.last; ++c) {
            // Bit 1 of mode writes the character and bit 2 the attribute: 3 fills both, while 2
            // recolours an area and keeps its text.
            if (mode & 1) cell(r, c).ch = ch;
            if (mode & 2) cell(r, c).attr = attr;
        }
}

// put_text that draws nothing at or beyond column limit.
void put_text_clipped(int y, int x, std::string_view text, std::uint8_t attr1,
                      std::uint8_t attr2, int limit) {
    // Each call starts in attr1, and an unpaired '|' switches the rest of the text. The bar itself
    // is never drawn and takes no column, so text that must show one has to go through put_char().
    bool second = false;
    for (char c : text) {
        if (c == '|') {
            second = !second;
            continue;
        }
        // Only the right side is cut here. Characters left of column 0 are dropped by put_char()
        // while x still advances, so text starting there shows its tail in the right place.
        if (x >= limit) break;
        put_char(y, x, static_cast<std::uint8_t>(c), second ? attr2 : attr1);
        ++x;
    }
}

void put_text(int y, int x, std::string_view text, std::uint8_t attr1, std::uint8_t attr2) {
    put_text_clipped(y, x, text, attr1, attr2, screen_cols);
}

// Counts screen columns, not bytes: " |C|ancel " has ten characters but takes eight columns. Click
// areas and centring depend on this matching what put_text_clipped() draws.
int text_length(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '|'; }));
}

void center_text(int y, int x, int width, std::string_view text, std::uint8_t attr1,
                 std::uint8_t attr2) {
    // Eight columns of text in a width of 20 start at x + 6; an odd remainder leaves the extra
    // blank on the right. Text wider than the area starts at x and loses its end, not both sides.
    int start = x + std::max(0, (width - text_length(text)) / 2);
    put_text_clipped(y, start, text, attr1, attr2, std::min(x + width, screen_cols));
}

// Style 2 is double, 3 raised and any other value single. Only the frame is written, so the inside
// keeps its cells. A box under two rows or columns has no room for separate corners and is not
// drawn.
void put_box(int y, int x, int height, int width, int style, std::uint8_t attr) {
    if (height < 2 || width < 2) return;
    const box_glyphs& g = style == 2 ? double_box : style == 3 ? raised_box : single_box;
    int bottom = y + height - 1, right = x + width - 1;
    // The edges leave out the corners, which are written last; a box of 2 by 2 is corners only.
    for (int c = x + 1; c < right; ++c) {
        put_char(y, c, g.top, attr);
        put_char(bottom, c, g.bottom, attr);
    }
    for (int r = y + 1; r < bottom; ++r) {
        put_char(r, x, g.left, attr);
        put_char(r, right, g.right, attr);
    }
    put_char(y, x, g.top_left, attr);
    put_char(y, right, g.top_right, attr);
    put_char(bottom, x, g.bottom_left, attr);
    put_char(bottom, right, g.bottom_right, attr);
}

// Blanks with a fixed attribute, whichever colour table is in use, and puts the cursor in the top
// left corner.
void clear_screen() {
    screen_buffer.fill(screen_element{' ', 0x07});
    my_gotoyx(0, 0);
}

// Saves only the part on the screen and records that part's own position and size: y -2 with
// height 5 is kept as y 0 with height 3. put_screen() can thus restore it without knowing the
// rectangle first asked for.
screen_save get_screen(int y, int x, int height, int width) {
    screen_save saved;
    span rows = clip(y, height, screen_rows), cols = clip(x, width, screen_cols);
    saved.y = rows.first;
    saved.x = cols.first;
    saved.height = std::max(0, rows.last - rows.first);
    saved.width = std::max(0, cols.last - cols.first);
    saved.cells.reserve(static_cast<std::size_t>(saved.height * saved.width));
    for (int r = 0; r < saved.height; ++r)
        for (int c = 0; c < saved.width; ++c) saved.cells.push_back(cell(saved.y + r, saved.x + c));
    return saved;
}

void put_screen(const screen_save& saved) {
    // A record with fewer cells than its size claims is ignored whole, so the loops below never
    // read past the end of the cells.
    if (saved.height < 0 || saved.width < 0 ||
        saved.cells.size() < static_cast<std::size_t>(saved.height * saved.width))
        return;
    // Cells lie row by row, in the order get_screen() stored them: with a width of 10, row 2 and
    // column 3 is cell 23.
    for (int r = 0; r < saved.height; ++r)
        for (int c = 0; c < saved.width; ++c)
            put_char(saved.y + r, saved.x + c,
                     saved.cells[static_cast<std::size_t>(r * saved.width + c)].ch,
                     saved.cells[static_cast<std::size_t>(r * saved.width + c)].attr);
}
