// The bytes that bring a terminal from what it shows to the cell buffer: the changed cells,
// the shortest cursor moves between them, and at the end the terminal's plain rendition and
// the cursor. Written here rather than by the terminal library's refresh, which closes every
// update with the colours of its pair 0 spelt out (24 bytes on xterm) where the reset alone
// leaves the terminal right.
#include <term.h>

#include <algorithm>

#include "platform/term/term_inner.h"

namespace {

// A terminfo string without its delays, which are for a terminal library to wait.
std::string without_padding(std::string text) {
    for (auto at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        const auto end = text.find('>', at);
        if (end == std::string::npos) break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

// DOS colour number (blue 1, green 2, cyan 3, red 4, ...) to the terminal's (red 1, green 2, ...).
constexpr std::array<short, 8> dos_to_terminal = {0, 4, 2, 6, 1, 5, 3, 7};

std::string with(const std::string& format, int a) {
    if (format.empty()) return {};
    const char* s = tiparm(format.c_str(), a);
    return s ? without_padding(s) : "";
}

std::string with(const std::string& format, int a, int b) {
    if (format.empty()) return {};
    const char* s = tiparm(format.c_str(), a, b);
    return s ? without_padding(s) : "";
}

bool is_blank(const screen_element& e) { return e.ch == ' ' || e.ch == 0; }

// Writes into out what the terminal needs, keeping view's idea of the terminal up to date.
class update_writer {
public:
    update_writer(const terminal_strings& t, terminal_view& v, std::string& out) : t_(t), v_(v), out_(out) {}

    void set_rendition(const rendition& want) {
        rendition now = v_.now_known ? v_.now : rendition{};
        const bool attribute_off = (now.bold && !want.bold) || (now.reverse && !want.reverse) ||
                                   (now.underline && !want.underline) || (now.invisible && !want.invisible);
        const bool colour_off = (now.fg >= 0 && want.fg < 0) || (now.bg >= 0 && want.bg < 0);
        if (!v_.now_known || attribute_off || colour_off) {
            if (!v_.now_known || now != rendition{}) out_ += plain_sequence();
            now = {};
        }
        if (want.bold && !now.bold) out_ += t_.bold;
        if (want.reverse && !now.reverse) out_ += t_.rev;
        if (want.underline && !now.underline) out_ += t_.smul;
        if (want.invisible && !now.invisible) out_ += t_.invis;
        if (want.fg >= 0 && want.fg != now.fg) out_ += with(t_.setaf, want.fg);
        if (want.bg >= 0 && want.bg != now.bg) out_ += with(t_.setab, want.bg);
        v_.now = want;
        v_.now_known = true;
    }

    // The terminal's plain rendition: its reset, and its own colours where the reset leaves
    // the colours alone. Nothing when it is plain already.
    void set_plain() {
        if (v_.now_known && v_.now == rendition{}) return;
        out_ += plain_sequence();
        v_.now = {};
        v_.now_known = true;
    }

    // The cheapest way there that the terminal has; a move with a rendition set on a terminal
    // that cannot keep one across moves resets it first.
    void move_to(int row, int col) {
        if (v_.row == row && v_.col == col) return;
        if (!t_.msgr) set_plain();
        out_ += cheapest_move(row, col);
        v_.row = row;
        v_.col = col;
    }

    // Among the absolute move and, from a known place, a column or row of its own, a carriage
    // return and steps back or forward: the fewest bytes.
    std::string cheapest_move(int row, int col) const {
        std::string best = with(t_.cup, row, col);
        auto consider = [&best](std::string candidate) {
            if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
        };
        if (v_.row < 0 || v_.col < 0) return best;
        if (v_.row == row) {
            consider(with(t_.hpa, col));
            if (col == 0) consider(t_.cr);
            if (col < v_.col && !t_.cub1.empty()) {
                std::string back;
                for (int i = col; i < v_.col; ++i) back += t_.cub1;
                consider(back);
            }
            if (col > v_.col) {
                consider(with(t_.cuf, col - v_.col));
                if (col - v_.col <= 4 && !t_.cuf1.empty()) {
                    std::string forward;
                    for (int i = v_.col; i < col; ++i) forward += t_.cuf1;
                    consider(forward);
                }
            }
        } else if (v_.col == col) {
            consider(with(t_.vpa, row));
        }
        return best;
    }

    // One cell at the cursor, which then stands on the next one; at the terminal's last
    // column it stands nowhere a move could start from.
    void put(int row, int col, const screen_element& e) {
        auto& shown = v_.cells[static_cast<std::size_t>(row * screen_cols + col)];
        const bool lower_right = row == v_.rows - 1 && col == v_.cols - 1;
        const bool scrolls = lower_right && t_.am && !t_.xenl;
        if (scrolls && (t_.rmam.empty() || t_.smam.empty())) {
            // A cell it cannot write without scrolling the screen stays as it is, and is not
            // tried again at every update.
            shown = e;
            return;
        }
        set_rendition(rendition_of(e.attr, v_.colours));
        if (scrolls) out_ += t_.rmam;
        out_ += cp437_to_utf8(e.ch);
        if (scrolls) out_ += t_.smam;
        if (col + 1 >= v_.cols) {
            v_.row = v_.col = -1;
        } else {
            ++v_.col;
        }
        shown = e;
    }

    // Blanks from col to the end of the run: one erase where that is shorter than writing
    // them, the cursor staying where the erase began. Only where blanks show nothing but
    // their background and the erase paints that (or there is none): an erase neither
    // reverses nor underlines.
    bool erase(int row, int col, int count, const screen_element& e) {
        const rendition r = rendition_of(e.attr, v_.colours);
        if (r.reverse || r.underline || (!t_.bce && r.bg >= 0)) return false;
        const bool to_line_end = col + count == v_.cols && !t_.el.empty();
        const std::string erase = to_line_end ? t_.el : with(t_.ech, count);
        // The erase and the move past the blanks that will follow it, against the blanks.
        constexpr int move_past = 4;
        if (erase.empty() || static_cast<int>(erase.size()) + move_past >= count) return false;
        move_to(row, col);
        set_rendition(r);
        out_ += erase;
        for (int i = 0; i < count; ++i) v_.cells[static_cast<std::size_t>(row * screen_cols + col + i)] = e;
        return true;
    }

    // The bytes put() would send for the cells [from, to) of the row, from the rendition
    // now: what writing over unchanged cells costs instead of a move past them.
    std::size_t cost_of_writing(const screen_element* cells, int from, int to) const {
        std::string scratch;
        terminal_view copy = v_;
        update_writer dry(t_, copy, scratch);
        const int row = copy.row;
        for (int c = from; c < to; ++c) dry.put(row, c, cells[c]);
        return scratch.size();
    }

private:
    // From the rendition now, or from one unknown that may hold colours.
    std::string plain_sequence() const {
        const bool coloured = !v_.now_known || v_.now.fg >= 0 || v_.now.bg >= 0;
        return (coloured && !t_.sgr0_resets_colours ? t_.op : "") + t_.sgr0;
    }

    const terminal_strings& t_;
    terminal_view& v_;
    std::string& out_;
};

// Runs of blanks of one attribute this long are worth an erase.
constexpr int shortest_erase = 8;

void write_row(update_writer& w, terminal_view& v, const screen_element* want, int row, bool all) {
    const screen_element* shown = &v.cells[static_cast<std::size_t>(row * screen_cols)];
    auto changed = [&](int c) { return all || want[c].ch != shown[c].ch || want[c].attr != shown[c].attr; };
    int c = 0;
    while (c < screen_cols) {
        if (!changed(c)) {
            ++c;
            continue;
        }
        // Over a few unchanged cells the cursor may go by writing them again, where that and
        // the first changed cell cost no more than a move and that cell.
        if (v.row == row && v.col >= 0 && v.col < c && c - v.col <= 8) {
            const std::size_t moving = w.cheapest_move(row, c).size() + w.cost_of_writing(want, c, c + 1);
            if (w.cost_of_writing(want, v.col, c + 1) <= moving)
                for (int k = v.col; k < c; ++k) w.put(row, k, want[k]);
        }
        int end = c;
        while (end < screen_cols && changed(end)) ++end;
        while (c < end) {
            int blanks = 0;
            while (c + blanks < end && is_blank(want[c + blanks]) && want[c + blanks].attr == want[c].attr) ++blanks;
            if (blanks >= shortest_erase && w.erase(row, c, blanks, want[c])) {
                c += blanks;
                continue;
            }
            w.move_to(row, c);
            w.put(row, c, want[c]);
            ++c;
        }
    }
}

}  // namespace

rendition rendition_of(std::uint8_t attr, colour_depth colours) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    rendition r;
    switch (colours) {
        case colour_depth::sixteen:
            r.fg = static_cast<short>(dos_to_terminal[fg & 7] + (fg & 8));
            r.bg = dos_to_terminal[bg];
            break;
        case colour_depth::eight:
            r.fg = dos_to_terminal[fg & 7];
            r.bg = dos_to_terminal[bg];
            r.bold = (fg & 8) != 0;
            break;
        case colour_depth::none:
            // As a monochrome adapter shows attributes: a light background in reverse
            // (0x7F, bright on light, is reverse and bold: the hot letter of a focused
            // button), blue on black underlined, bright in bold, black on black not at all.
            // Dark grey on black, the drop shadow's, is dim but readable on a colour
            // screen; here it shows plain, the dimmest readable look.
            if (fg == 8 && bg == 0) break;
            r.reverse = bg == 7;
            r.underline = (fg & 7) == 1 && bg == 0;
            r.bold = (fg & 8) != 0;
            r.invisible = (fg & 7) == 0 && bg == 0;
            break;
    }
    return r;
}

std::string terminal_string(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return without_padding(s);
}

terminal_strings read_terminal_strings() {
    const auto str = terminal_string;
    auto flag = [](const char* name) { return tigetflag(name) > 0; };
    terminal_strings t;
    t.cup = str("cup");
    t.hpa = str("hpa");
    t.vpa = str("vpa");
    t.cuf = str("cuf");
    t.cuf1 = str("cuf1");
    t.cub1 = str("cub1");
    t.cr = str("cr");
    t.ech = str("ech");
    t.el = str("el");
    t.clear = str("clear");
    t.sgr0 = str("sgr0");
    t.op = str("op");
    t.setaf = str("setaf");
    t.setab = str("setab");
    t.bold = str("bold");
    t.rev = str("rev");
    t.smul = str("smul");
    t.invis = str("invis");
    t.civis = str("civis");
    t.cnorm = str("cnorm");
    t.rmam = str("rmam");
    t.smam = str("smam");
    t.cursor_style = str("Ss");
    t.bce = flag("bce");
    t.msgr = flag("msgr");
    t.am = flag("am");
    t.xenl = flag("xenl");
    // ECMA-48's reset of every rendition, colours included.
    t.sgr0_resets_colours = t.sgr0.find("\x1b[m") != std::string::npos || t.sgr0.find("\x1b[0m") != std::string::npos;
    return t;
}

std::string cursor_style_sequence(const terminal_strings& t, int style) { return with(t.cursor_style, style); }

std::string screen_update(const terminal_strings& t, terminal_view& v,
                          const std::array<screen_element, screen_rows * screen_cols>& buffer,
                          const cursor_state& cursor) {
    std::string out;
    update_writer w(t, v, out);
    bool all = false;
    if (!v.cells_valid) {
        // A cleared screen, in the rendition of the blanks the program draws most (light grey
        // on black) where the terminal clears in the background set.
        const screen_element blank{' ', 0x07};
        w.set_rendition(rendition_of(blank.attr, v.colours));
        out += t.clear;
        v.row = v.col = 0;
        v.cells.fill(blank);
        all = t.clear.empty() || (!t.bce && rendition_of(blank.attr, v.colours) != rendition{});
        v.cells_valid = true;
    }
    for (int r = 0; r < screen_rows; ++r) write_row(w, v, &buffer[static_cast<std::size_t>(r * screen_cols)], r, all);
    w.set_plain();

    const bool hidden = (cursor.start & 0x20) != 0 || cursor.row < 0 || cursor.row >= screen_rows || cursor.col < 0 ||
                        cursor.col >= screen_cols;
    if (!hidden) w.move_to(cursor.row, cursor.col);
    const int visible = hidden ? 0 : 1;
    if (visible != v.visible) {
        out += hidden ? t.civis : t.cnorm;
        v.visible = visible;
    }
    // The blinking underline for a cursor that starts below the top of the cell, the blinking
    // block for one that starts at the top: what the program reads back as insert or overtype.
    const int style = (cursor.start & 0x0F) != 0 ? 3 : 1;
    if (style != v.style) {
        out += cursor_style_sequence(t, style);
        v.style = style;
    }
    return out;
}

std::string enlarge_request(const terminal_strings& t, terminal_view& v) {
    std::string out;
    update_writer w(t, v, out);
    w.set_rendition(rendition_of(0x07, v.colours));
    out += t.clear;
    const std::string request[2] = {"Please enlarge the terminal to 80 x 25.",
                                  "It is " + std::to_string(v.cols) + " x " + std::to_string(v.rows) + " now."};
    for (int i = 0; i < 2; ++i) {
        const int width = static_cast<int>(request[i].size());
        const int row = v.rows / 2 - 1 + i;
        const int col = width >= v.cols ? 0 : (v.cols - width) / 2;
        if (row < 0 || row >= v.rows) continue;
        out += with(t.cup, row, col);
        out += request[i].substr(0, static_cast<std::size_t>(v.cols - col));
    }
    w.set_plain();
    if (v.visible != 0) out += t.civis;
    v.visible = 0;
    v.row = v.col = -1;
    v.cells_valid = false;
    return out;
}
