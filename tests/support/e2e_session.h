// Whole-program sessions for the end-to-end tests: a private copy of the program directory,
// a work folder, and the real program in a real 80 x 25 terminal under tmux.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/radio_files.h"
#include "tests/support/tmux.h"

namespace e2e {

// A program directory of its own (axt, calibra and the two help files), so that AXT.CFG
// written by the printer port panel lands there, and a work folder to run in.
struct install {
    std::string root;
    std::string prog;  // ends without a slash
    std::string work;
    std::string path(const std::string& name) const { return work + "/" + name; }
    std::string axt() const { return prog + "/axt"; }
};
install make_install();

// The row text as the terminal shows it: code page 437 0xB3 becomes its glyph.
std::string as_shown(const std::string& cp437);

struct session_options {
    std::vector<std::string> args;             // after the program name
    std::map<std::string, std::string> env;    // AXT_LPT1 and friends
    bool virtual_clock = true;                 // AXT_TEST_CLOCK=1
    std::string before, after;                 // shell commands around the program
    std::string launcher;                      // a command the program is run under
    int cols = 80, rows = 25;
};

class session {
public:
    session(const install& where, const session_options& options = {});

    // tmux key names. After Escape, waits for the program to answer it on the screen, so the
    // next key is never taken for the second half of an Alt key.
    void keys(const std::vector<std::string>& names);
    void key(const std::string& name) { keys({name}); }
    void esc();
    void text(const std::string& typed);
    void bytes(const std::string& sent) { term_->send_bytes(sent); }

    // Waits for the text; a test failure naming what was missing and the screen otherwise.
    bool shows(const std::string& text, int timeout_ms = 5000) const;
    bool hides(const std::string& text, int timeout_ms = 5000) const;
    // Waits for the text to have been drawn at any time since the start, even when it is
    // gone again: for a window that may close before a look at the screen catches it.
    bool showed(const std::string& text, int timeout_ms = 5000) const;
    // Everything the program has drawn so far, its escape sequences taken out.
    std::string drawn() const;
    // Every byte the program has sent to the terminal so far, escape sequences and all.
    std::string sent() const { return term_->output(); }
    // Waits until the whole screen is the given one.
    bool shows_exactly(const std::string& whole, int timeout_ms = 5000) const;
    std::string screen() const { return term_->screen(); }
    std::string screen_escapes() const { return term_->screen_escapes(); }  // with attributes
    std::string row(int r) const;  // one row of the screen, 0..24
    // The main list's row of one channel as shown: the 46 cells between the side lines.
    std::string list_row(int screen_row) const;

    bool ended(int timeout_ms = 10000) const { return term_->wait_exit(timeout_ms); }
    int exit_status() const { return term_->exit_status(); }
    int program_pid() const;  // the running axt, -1 when there is none
    std::string tmux_format(const std::string& format) const;  // display-message -p
    void resize(int cols, int rows) { term_->resize(cols, rows); }

private:
    std::unique_ptr<testing_support::tmux_session> term_;
};

// Waits until the file exists and its content differs from `old`; returns the content
// (empty after timeout_ms). Saving shows nothing once its question is gone.
std::string file_changed(const std::string& path, const std::string& old,
                         int timeout_ms = 5000);

// Waits until the main list is back with no dialog, menu or help window over it.
bool at_main_list(const session& s, int timeout_ms = 5000);

}  // namespace e2e
