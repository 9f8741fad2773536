// The bytes an update sends a terminal: played into a real terminal (a tmux pane) they show
// the buffer, and they are the few the change needs.
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/term/term_inner.h"
#include "tests/support/script_run.h"
#include "tests/support/sgr.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace {

using namespace testing_support;
using screen = std::array<screen_element, screen_rows * screen_cols>;

// The terminfo entry of that name, as the writer reads it.
terminal_strings strings_of(const char* name) {
    int error = 0;
    if (setupterm(name, STDOUT_FILENO, &error) != 0) {
        ADD_FAILURE() << "no terminfo entry " << name;
        return {};
    }
    terminal_strings t = read_terminal_strings();
    del_curterm(cur_term);
    return t;
}

terminal_view view_of(colour_depth colours, int rows = screen_rows, int cols = screen_cols) {
    terminal_view v;
    v.colours = colours;
    v.rows = rows;
    v.cols = cols;
    return v;
}

screen blank_screen() {
    screen s;
    s.fill({' ', 0x07});
    return s;
}

constexpr cursor_state hidden_cursor{0, 0, 0x20, 0};

// The program's kinds of change: single cells, runs of blanks (a field emptied, a row of the
// list), whole rows, the last column and the lower right corner, in any of the attributes.
void change_at_random(screen& s, std::mt19937& random) {
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint8_t attrs[] = {0x07, 0x1F, 0x70, 0x74, 0x30, 0x3F, 0x4E, 0x08, 0x00, 0x7F, 0x01, 0x17};
    const auto attr = attrs[pick(static_cast<int>(std::size(attrs)))];
    const int row = pick(screen_rows);
    const int col = pick(screen_cols);
    auto at = [&s](int r, int c) -> screen_element& { return s[static_cast<std::size_t>(r * screen_cols + c)]; };
    switch (pick(5)) {
        case 0:
            at(row, col) = {static_cast<std::uint8_t>(0x21 + pick(0xDE)), attr};
            break;
        case 1:
            for (int c = col; c < std::min(screen_cols, col + 5 + pick(30)); ++c) at(row, c) = {' ', attr};
            break;
        case 2:
            for (int c = 0; c < screen_cols; ++c) at(row, c) = {static_cast<std::uint8_t>(c % 3 ? 0xB3 : 'a' + pick(26)), attr};
            break;
        case 3:
            at(row, screen_cols - 1) = {'#', attr};
            break;
        default:
            at(screen_rows - 1, screen_cols - 1) = {'%', attr};
            break;
    }
}

// Typing into a field: a few cells from the cursor on, the last column among them at times,
// and the cursor a little to the right or back.
void type_at_cursor(screen& s, cursor_state& cursor, std::mt19937& random) {
    const int from = std::max(0, cursor.col - static_cast<int>(random() % 3));
    const int to = std::min(screen_cols, from + 1 + static_cast<int>(random() % 6));
    const std::uint8_t attr = random() % 2 ? 0x1F : 0x30;
    for (int c = from; c < to; ++c)
        s[static_cast<std::size_t>(cursor.row * screen_cols + c)] = {static_cast<std::uint8_t>('0' + random() % 10), attr};
    cursor.col = std::clamp(cursor.col + static_cast<int>(random() % 9) - 4, 0, screen_cols - 1);
}

// Waits for the pane to show the whole buffer, cell by cell, in the looks the terminal of
// that many colours gives each attribute.
void expect_pane_shows(const tmux_session& pane, const screen& want, const terminal_strings& t,
                       colour_depth colours) {
    std::string mismatch;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto looks = screen_looks(pane.command("capture-pane -p -e -N -t 0"));
        mismatch.clear();
        if (looks.size() < screen_rows) mismatch = "the number of rows";
        for (int r = 0; r < screen_rows && mismatch.empty(); ++r)
            for (int c = 0; c < screen_cols && mismatch.empty(); ++c) {
                const screen_element& e = want[static_cast<std::size_t>(r * screen_cols + c)];
                rendition look = rendition_of(e.attr, colours);
                look.invisible = look.invisible && !t.invis.empty();  // vt100 has none
                // The capture ends a row at its last cell written: the blanks an erase left
                // after it are not in it.
                const auto& shown_row = looks[static_cast<std::size_t>(r)];
                if (static_cast<std::size_t>(c) >= shown_row.size()) {
                    if (cp437_to_unicode(e.ch) != U' ') mismatch = "row " + std::to_string(r) + ", column " + std::to_string(c);
                    continue;
                }
                const cell_look& shown = shown_row[static_cast<std::size_t>(c)];
                // A blank shows its background, reversed or underlined, and nothing of the
                // rest (an erase paints the background alone).
                const bool blank = cp437_to_unicode(e.ch) == U' ';
                const bool same = shown.ch == cp437_to_unicode(e.ch) && shown.bg == look.bg &&
                                  shown.reverse == look.reverse && shown.underline == look.underline &&
                                  (blank || (shown.fg == look.fg && shown.bold == look.bold &&
                                             shown.invisible == look.invisible));
                if (!same) mismatch = "row " + std::to_string(r) + ", column " + std::to_string(c);
            }
        if (mismatch.empty()) return;
        usleep(20000);
    }
    ADD_FAILURE() << "the pane differs at " << mismatch << ":\n" << pane.screen();
}

TEST(TermUpdate, UpdatesPlayedIntoARealTerminalShowTheBuffer) {
    struct kind {
        const char* term;
        colour_depth colours;
    };
    const kind kinds[] = {{"xterm-256color", colour_depth::sixteen},
                          {"xterm", colour_depth::eight},
                          {"vt100", colour_depth::none}};
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.term);
        const terminal_strings t = strings_of(k.term);
        terminal_view v = view_of(k.colours);
        std::mt19937 random(20270102);
        screen s = blank_screen();
        std::string bytes;
        cursor_state cursor{0, 0, 6, 7};
        for (int update = 0; update < 200; ++update) {
            if (update % 2 == 0) {
                for (int n = static_cast<int>(random() % 4); n >= 0; --n) change_at_random(s, random);
                cursor.row = static_cast<int>(random() % screen_rows);
                cursor.col = static_cast<int>(random() % screen_cols);
            } else {
                type_at_cursor(s, cursor, random);
            }
            bytes += screen_update(t, v, s, update % 7 == 0 ? hidden_cursor : cursor);
        }
        const cursor_state last{12, 34, 0, 7};
        bytes += screen_update(t, v, s, last);

        temp_dir dir;
        write_file(dir.file("bytes"), bytes);
        tmux_session pane("cat bytes; exec sleep 600", dir.path());
        expect_pane_shows(pane, s, t, k.colours);
        EXPECT_EQ(pane.command("display-message -p -t 0 '#{cursor_x},#{cursor_y}'"), "34,12\n");
    }
}

TEST(TermUpdate, AnUpdateSendsTheChangeAndEndsInTheReset) {
    const terminal_strings xterm = strings_of("xterm-256color");
    terminal_view v = view_of(colour_depth::sixteen);
    screen s = blank_screen();
    const cursor_state cursor{5, 20, 6, 7};
    screen_update(xterm, v, s, cursor);
    EXPECT_EQ(screen_update(xterm, v, s, cursor), "") << "nothing changed, nothing sent";

    // A digit typed into a field: its colours, the cells, the reset, the cursor back.
    for (int c = 20; c < 28; ++c) s[static_cast<std::size_t>(5 * screen_cols + c)] = {'0', 0x1F};
    screen_update(xterm, v, s, cursor);
    s[5 * screen_cols + 20] = {'1', 0x1F};
    EXPECT_EQ(screen_update(xterm, v, s, {5, 21, 6, 7}), "\x1b[97m\x1b[44m1\x1b(B\x1b[m");

    // The cursor moved and hidden: nothing but the cursor.
    EXPECT_EQ(screen_update(xterm, v, s, {5, 25, 6, 7}), "\x1b[4C");
    EXPECT_EQ(screen_update(xterm, v, s, {5, 25, 0x26, 7}), "\x1b[?25l");
}

TEST(TermUpdate, TheTerminalsOwnResetAndNoColourInMonochrome) {
    const terminal_strings xterm = strings_of("xterm-256color");
    screen s = blank_screen();
    for (int c = 0; c < 16; ++c) s[static_cast<std::size_t>(c)] = {'#', static_cast<std::uint8_t>(c * 17)};

    terminal_view mono = view_of(colour_depth::none);
    const std::string plain = screen_update(xterm, mono, s, hidden_cursor);
    EXPECT_EQ(colour_settings(plain, true), std::vector<std::string>{});
    EXPECT_NE(plain.find("\x1b[7m"), std::string::npos) << "light backgrounds in reverse";

    // A reset that leaves the colours alone is followed by the terminal's own colours.
    terminal_strings old = xterm;
    old.sgr0 = "\x1b[0;10m";
    old.sgr0_resets_colours = false;
    terminal_view v = view_of(colour_depth::sixteen);
    screen_update(old, v, blank_screen(), hidden_cursor);
    const std::string bytes = screen_update(old, v, s, hidden_cursor);
    EXPECT_EQ(bytes.substr(bytes.size() - old.op.size() - old.sgr0.size()), old.op + old.sgr0);
}

TEST(TermUpdate, NoWriteAtALowerRightCornerThatScrolls) {
    struct corner_case {
        const char* term;
        int cols;
        bool written;
    };
    // ansi wraps at once after the last column, and has no way to turn that off.
    const corner_case cases[] = {{"ansi", 80, false}, {"ansi", 100, true}, {"xterm-256color", 80, true}};
    for (const corner_case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.cols));
        const terminal_strings t = strings_of(c.term);
        terminal_view v = view_of(colour_depth::none, screen_rows, c.cols);
        screen s = blank_screen();
        screen_update(t, v, s, hidden_cursor);
        s[screen_rows * screen_cols - 1] = {'%', 0x70};
        EXPECT_EQ(screen_update(t, v, s, hidden_cursor).find('%') != std::string::npos, c.written);
        EXPECT_EQ(screen_update(t, v, s, hidden_cursor), "") << "nothing is tried again";
    }
}

}  // namespace
