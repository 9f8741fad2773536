// A real terminal for tests: one tmux server per session object, 80 x 25 unless told. The
// server's socket lies in a folder of the session's own, so it goes with the session.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

class tmux_session {
public:
    // Starts `program`, a shell command run by /bin/sh -c in folder cwd, in a detached session.
    tmux_session(const std::string& program, const std::string& cwd,
                 const std::map<std::string, std::string>& env = {}, int cols = 80,
                 int rows = 25);
    ~tmux_session();
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;

    // tmux key names ("Enter", "F2", "M-x", "Down") or, with literal, text typed as is.
    void send(const std::vector<std::string>& keys);
    void type(const std::string& text);
    // Bytes as the terminal itself would send them (a mouse report), each one a key of its own.
    void send_bytes(const std::string& bytes);
    std::string screen() const;          // the visible pane, rows joined by '\n'
    std::string screen_escapes() const;  // with attribute escapes
    std::string output() const;          // every byte the program wrote to the terminal so far
    // Waits until the screen holds text; false after timeout_ms.
    bool wait_for(const std::string& text, int timeout_ms = 10000) const;
    bool wait_gone(const std::string& text, int timeout_ms = 10000) const;
    bool running() const;                 // the command has not ended
    bool wait_exit(int timeout_ms = 10000) const;
    int exit_status() const;              // of the ended command (-1 unknown)
    void resize(int cols, int rows);
    int pane_pid() const;
    // Runs a tmux command (its arguments, shell-quoted) on this session's server and
    // returns what it printed.
    std::string command(const std::string& args) const;

private:
    temp_dir home_;
    std::string socket_;
    std::string status_file_;
};

}  // namespace testing_support
