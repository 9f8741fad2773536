// The graphic renditions (SGR, "ESC [ ... m") in what a terminal was sent or what tmux
// captures of its screen: which colours they set, and how each cell of a screen looks.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The colour settings of every SGR sequence in the text, as written ("31", "38;5;196",
// "38:5:196"): 30-37, 40-47, 90-97, 100-107 and the 256-colour and direct forms of 38, 48
// and 58. With defaults, also 39, 49 and 59, which put the terminal's own colours back.
std::vector<std::string> colour_settings(const std::string& text, bool with_defaults);

// The other SGR parameters, in order: neither colours nor the extended colours' arguments.
std::vector<int> non_colour_parameters(const std::string& text);

// A cell as the screen shows it: its modes, and its colours as numbers of the 256-colour
// palette (30-37 0-7, 90-97 8-15; -1 the terminal's own).
struct cell_look {
    char32_t ch = U' ';
    bool bold = false, reverse = false, underline = false, invisible = false;
    int fg = -1, bg = -1;
};

// A screen captured with its escapes (tmux capture-pane -e), row by row and cell by cell.
// Renditions carry over from one row to the next, as the capture writes them.
std::vector<std::vector<cell_look>> screen_looks(const std::string& escaped);

// The cells of the first place in the row where text (UTF-8) stands; empty when nowhere.
std::vector<cell_look> cells_of(const std::vector<cell_look>& row, const std::string& text);

}  // namespace testing_support
