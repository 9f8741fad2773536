// Windows: a framed, filled rectangle with an optional title and shadow that can put back
// what it covered.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <string>

namespace {

// The usual text-mode drop shadow: one row below and two columns to the right, the cells
// under it darkened but still readable.
constexpr int shadow_rows = 1;
constexpr int shadow_cols = 2;

// Far beyond any screen; keeps every sum of a position and a size well inside int.
constexpr int coordinate_bound = 1000;
int bounded(int v, int low) { return std::clamp(v, low, coordinate_bound); }

void draw_shadow(const window_rec& w) {
    std::uint8_t attr = color_data.shadow_color;
    put_area(w.y + shadow_rows, w.x + w.width, w.height - shadow_rows, shadow_cols, 2, 0, attr);
    put_area(w.y + w.height, w.x + shadow_cols, shadow_rows, w.width, 2, 0, attr);
}

// A centred title starts at x + (width - length) / 2, truncated toward zero, as the program's
// own title painter puts it; a title wider than the window runs over the frame and is cut only
// by the screen's edges. Any other title starts after the top left corner, inside the frame.
void draw_title(const window_rec& w) {
    if (w.title.empty()) return;
    if (w.centred)
        put_text(w.y, w.x + (w.width - text_length(w.title)) / 2, w.title, w.title_attr, w.border);
    else
        put_text_clipped(w.y, w.x + 1, w.title, w.title_attr, w.border,
                         std::min(w.x + w.width - 1, screen_cols));
}

void draw_window(const window_rec& w) {
    put_area(w.y, w.x, w.height, w.width, 3, ' ', w.fill);
    if (w.style >= 1 && w.style <= 3) put_box(w.y, w.x, w.height, w.width, w.style, w.border);
    draw_title(w);
    if (w.shadow) draw_shadow(w);
}

}  // namespace

window_handle create_window(int y, int x, int height, int width, std::uint8_t border,
                            std::uint8_t title_attr, std::uint8_t fill, std::string_view title,
                            int centred, int style, int keep, int shadow) {
    auto w = std::make_unique<window_rec>();
    *w = window_rec{bounded(y, -coordinate_bound), bounded(x, -coordinate_bound), bounded(height, 0),
                    bounded(width, 0), border, title_attr, fill, std::string(title), centred,
                    style, keep, shadow, {}};
    if (!keep) {
        int extra_rows = shadow ? shadow_rows : 0, extra_cols = shadow ? shadow_cols : 0;
        w->under = get_screen(w->y, w->x, w->height + extra_rows, w->width + extra_cols);
    }
    // Windows always appear at once: a growing-box animation adds nothing on a terminal.
    draw_window(*w);
    note_box_change();
    return w;
}

void remove_window(window_handle& w) {
    if (!w) return;
    if (!w->keep) put_screen(w->under);
    w.reset();
    note_box_change();
}
