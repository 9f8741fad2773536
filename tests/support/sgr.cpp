/*
 * Reads terminal output and works out the colours and modes it sets. pieces_of cuts the text into
 * printed characters and SGR sequences, items_of splits a sequence into its parameters, and walk
 * sorts these into colour settings and the rest. The three users of this path differ only in what
 * they do with the two groups: colour_settings and non_colour_parameters list them, while
 * screen_looks applies them to a running state that is copied into each cell. cells_of then picks
 * the cells under a given text out of one such row.
 */
#include "tests/support/sgr.h"

#include <cstdlib>

#include "tests/support/script_run.h"

namespace testing_support {

namespace {

// One parameter of an SGR sequence with its colon-separated parts ("38:5:196" is one).
using sgr_item = std::vector<int>;

// "1;38:5:196" becomes {1} and {38, 5, 196}. A missing number counts as 0, so the empty parameters
// of "ESC [ m" become {0}, the reset. Every item has at least one number, which is why front() can
// be called on it unchecked.
std::vector<sgr_item> items_of(const std::string& parameters) {
    std::vector<sgr_item> items(1);
    std::string number;
    auto end_number = [&] {
        items.back().push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        number.clear();
    };
    for (char c : parameters) {
        if (c == ';' || c == ':') {
            end_number();
            if (c == ';') items.emplace_back();
        } else {
            number += c;
        }
    }
    end_number();
    return items;
}

// A piece of terminal text: printed characters, or the parameters of one SGR sequence.
struct piece {
    bool is_sgr = false;
    std::string text;  // the characters, or the SGR's parameter bytes
};

// Splits the text at its escape sequences; those other than SGR are dropped.
std::vector<piece> pieces_of(const std::string& s) {
    std::vector<piece> out;
    std::string text;
    // Called before each escape and once at the end; it adds no piece when nothing was printed in
    // between.
    auto end_text = [&] {
        if (!text.empty()) out.push_back({false, text});
        text.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\x1b') {
            text += s[i];
            continue;
        }
        end_text();
        // Steps onto the byte that tells the kind of escape. With a kind not handled below, this
        // one byte is dropped and the text goes on after it.
        if (++i >= s.size()) break;
        if (s[i] == '[') {  // parameters, intermediates, then a final byte from @ to ~
            const std::size_t start = i + 1;
            while (++i < s.size() && (s[i] < '@' || s[i] > '~')) {}
            // A sequence cut off by the end of the text has no final byte and is left out.
            if (i >= s.size()) break;
            const std::string params = s.substr(start, i - start);
            // Private sequences may end in m as well, such as "ESC [ > 4 ; 2 m", which sets a
            // keyboard mode. The sign before the digits keeps them from being read as underline
            // and faint.
            const bool plain = params.find_first_not_of("0123456789;:") == std::string::npos;
            if (s[i] == 'm' && plain) out.push_back({true, params});
        } else if (s[i] == ']') {  // an operating system command ends with BEL or ST
            while (++i < s.size() && s[i] != '\a' && s[i] != '\x1b') {}
            // ST is ESC and a backslash. The scan stopped at the ESC, so this steps to the
            // backslash, and the loop's own step passes it.
            if (i < s.size() && s[i] == '\x1b') ++i;
        } else if (s[i] == '(' || s[i] == ')') {  // a character set choice
            // Skips the letter that names the set, or the B of "ESC ( B" would count as printed
            // text.
            ++i;
        }
    }
    end_text();
    return out;
}

bool is_colour_number(int v) {
    return (v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) ||
           (v >= 100 && v <= 107);
}

bool is_extended_colour(int v) { return v == 38 || v == 48 || v == 58; }

// Walks one SGR sequence's items, telling each colour setting (with its arguments, as
// written) from the other parameters.
template <typename on_colour, typename on_other>
void walk(const std::vector<sgr_item>& items, on_colour colour, on_other other) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const sgr_item& item = items[i];
        const int v = item.front();
        // In the colon form the arguments are inside the item itself, so the items after it are
        // left alone.
        if (item.size() > 1 && is_extended_colour(v)) {  // 38:5:196, 38:2::0:0:255
            std::string written;
            for (int part : item) written += (written.empty() ? "" : ":") + std::to_string(part);
            colour(written);
        } else if (is_extended_colour(v)) {  // 38;5;N or 38;2;R;G;B
            std::string written = std::to_string(v);
            std::size_t arguments = 0;
            if (i + 1 < items.size()) {
                const int form = items[i + 1].front();
                // Counts the items that belong to the colour: the 5 and its N, or the 2 and its R,
                // G and B. With another form none are taken, and the next items are read as
                // parameters of their own.
                arguments = form == 5 ? 2 : form == 2 ? 4 : 0;
            }
            // Moving i on uses the arguments up. In "38;5;1;4" the colour is "38;5;1" and only the
            // 4 goes to other; without this the 1 would turn on bold. The second test stops at the
            // end of a short sequence.
            for (std::size_t k = 0; k < arguments && i + 1 < items.size(); ++k)
                written += ";" + std::to_string(items[++i].front());
            colour(written);
        } else if (is_colour_number(v) || v == 39 || v == 49 || v == 59) {
            colour(std::to_string(v));
        } else {
            other(item);
        }
    }
}

bool is_default_colour(const std::string& written) {
    return written == "39" || written == "49" || written == "59";
}

void apply(cell_look& look, const sgr_item& item) {
    switch (item.front()) {
        case 0: look = {}; break;
        case 1: look.bold = true; break;
        case 22: look.bold = false; break;
        // A plain 4 and styled forms such as 4:3 underline, while 4:0 takes the underline away.
        case 4: look.underline = item.size() < 2 || item[1] != 0; break;
        case 24: look.underline = false; break;
        case 7: look.reverse = true; break;
        case 27: look.reverse = false; break;
        case 8: look.invisible = true; break;
        case 28: look.invisible = false; break;
        default: break;
    }
}

// A colour setting as colour_settings gives it ("31", "38;5;196", "38:5:196") on the look.
void apply_colour(cell_look& look, const std::string& written) {
    const std::vector<sgr_item> items = items_of(written);
    std::vector<int> v;
    // Flattening makes both spellings alike: "38;5;196" and "38:5:196" each end as {38, 5, 196}.
    for (const sgr_item& item : items) v.insert(v.end(), item.begin(), item.end());
    const int n = v.front();
    // The bright colours follow the eight normal ones, so 91 gives 9 and 104 gives 12 as
    // background. Direct colours have no palette number and 58 has no field in cell_look, so these
    // leave the look as it is.
    if (n >= 30 && n <= 37) look.fg = n - 30;
    else if (n >= 90 && n <= 97) look.fg = n - 90 + 8;
    else if (n == 39) look.fg = -1;
    else if (n >= 40 && n <= 47) look.bg = n - 40;
    else if (n >= 100 && n <= 107) look.bg = n - 100 + 8;
    else if (n == 49) look.bg = -1;
    else if ((n == 38 || n == 48) && v.size() == 3 && v[1] == 5) (n == 38 ? look.fg : look.bg) = v[2];
}

}  // namespace

std::vector<std::string> colour_settings(const std::string& text, bool with_defaults) {
    std::vector<std::string> found;
    for (const piece& p : pieces_of(text)) {
        if (!p.is_sgr) continue;
        walk(
            items_of(p.text),
            [&](const std::string& written) {
                // Repeated settings are kept, in the order in which they were sent.
                if (with_defaults || !is_default_colour(written)) found.push_back(written);
            },
            [](const sgr_item&) {});
    }
    return found;
}

std::vector<int> non_colour_parameters(const std::string& text) {
    std::vector<int> found;
    for (const piece& p : pieces_of(text)) {
        if (!p.is_sgr) continue;
        // Only the first number of an item is listed, so 4:3 is reported as 4, and a bare "ESC [
        // m" as 0.
        walk(items_of(p.text), [](const std::string&) {},
             [&](const sgr_item& item) { found.push_back(item.front()); });
    }
    return found;
}

std::vector<std::vector<cell_look>> screen_looks(const std::string& escaped) {
    std::vector<std::vector<cell_look>> rows(1);
    // Lives outside the loop because a rendition holds until it is changed, also across line ends.
    cell_look now;
    for (const piece& p : pieces_of(escaped)) {
        if (p.is_sgr) {
            walk(items_of(p.text), [&](const std::string& written) { apply_colour(now, written); },
                 [&](const sgr_item& item) { apply(now, item); });
            continue;
        }
        for (char32_t c : decode_utf8(p.text)) {
            if (c == U'\n') {
                // A line end at the close of the capture therefore leaves one empty row at the
                // back.
                rows.emplace_back();
                continue;
            }
            cell_look cell = now;
            cell.ch = c;
            rows.back().push_back(cell);
        }
    }
    return rows;
}

std::vector<cell_look> cells_of(const std::vector<cell_look>& row, const std::string& text) {
    const std::u32string wanted = decode_utf8(text);
    std::u32string shown;
    for (const cell_look& c : row) shown += c.ch;
    // The search runs over code points, one per cell, so the place found is also the index of the
    // cell. Empty text is ruled out first, since find would report it at 0.
    const std::size_t at = wanted.empty() ? std::u32string::npos : shown.find(wanted);
    if (at == std::u32string::npos) return {};
    return {row.begin() + static_cast<std::ptrdiff_t>(at),
            row.begin() + static_cast<std::ptrdiff_t>(at + wanted.size())};
}

}  // namespace testing_support
