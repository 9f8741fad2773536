/*
 * Drives a program inside a real terminal by way of the tmux command line. The constructor starts
 * a server on a socket of its own, sets the window up and only then lets the program run. After
 * that nearly everything goes through command: keys are sent in, and the screen is captured as
 * text, which the wait functions do over and over until it fits or time is up. How the program
 * ended is learned from a status file that the shell in the pane writes, not from tmux.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/script_run.h"

namespace testing_support {

// Inside single quotes the shell leaves everything alone but the quote itself, which is closed,
// escaped and opened again: it's becomes 'it'\''s'. Quoting can be nested, as the constructor does
// for the inner script.
static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

static std::string capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

tmux_session::tmux_session(const std::string& program, const std::string& cwd,
                           const std::map<std::string, std::string>& env, int cols, int rows) {
    socket_ = home_.file("tmux");
    status_file_ = home_.file("status");
    std::string exports;
    for (const auto& [k, v] : env) exports += "export " + k + "=" + quote(v) + "; ";
    // The status is written beside its file and renamed in, so that a reader never sees the
    // file before its content.
    // The program waits for the go file, so that everything it writes lands in the output log.
    const std::string go = home_.file("go");
    // The sleep at the end keeps the pane open after the program is done, so its last screen can
    // still be captured.
    std::string inner = "while [ ! -e " + quote(go) + " ]; do sleep 0.01; done; cd " + quote(cwd) +
                        " && " + exports + program + "; echo $? > " +
                        quote(status_file_ + ".part") + " && mv " + quote(status_file_ + ".part") +
                        " " + quote(status_file_) + "; sleep 600";
    // An empty configuration keeps the user's own tmux settings out of the tests.
    std::string cmd = "tmux -S " + quote(socket_) + " -f /dev/null new-session -d -x " +
                      std::to_string(cols) + " -y " + std::to_string(rows) +
                      " -e TERM=xterm-256color " + quote("sh -c " + quote(inner)) + " 2>&1";
    // tmux wants the command as one shell word list; run it through sh for the quoting.
    capture("TERM=xterm-256color " + cmd);
    // The status line would take a row from the program, so it goes before the window is set to
    // its full size.
    command("set-option -g status off");
    command("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    command("pipe-pane -t 0 -o " + quote("cat >> " + quote(home_.file("output"))));
    // Must stay the last step: this file ends the wait loop and starts the program.
    write_file(go, "");
}

tmux_session::~tmux_session() {
    // The body runs before the members are destroyed, so the socket in home_ is still there to
    // reach the server.
    command("kill-server");
}

std::string tmux_session::command(const std::string& args) const {
    // Error messages are thrown away, so a command that fails gives an empty string as a rule.
    return capture("tmux -S " + quote(socket_) + " " + args + " 2>/dev/null");
}

void tmux_session::send(const std::vector<std::string>& keys) {
    std::string list;
    for (const auto& k : keys) list += " " + quote(k);
    command("send-keys -t 0" + list);
}

// Sent with "--": typed text that starts with a minus sign is no option of send-keys.
void tmux_session::type(const std::string& text) { command("send-keys -t 0 -l -- " + quote(text)); }

void tmux_session::send_bytes(const std::string& bytes) {
    std::string hex;
    // Unsigned, so that 0xE2 prints as " e2" and is not extended to a negative number. A space,
    // two digits and the closing zero fill the four bytes.
    for (unsigned char c : bytes) {
        char b[4];
        std::snprintf(b, sizeof b, " %02x", c);
        hex += b;
    }
    command("send-keys -t 0 -H" + hex);
}

std::string tmux_session::screen() const { return command("capture-pane -p -t 0"); }

std::string tmux_session::screen_escapes() const { return command("capture-pane -p -e -t 0"); }

bool tmux_session::wait_for(const std::string& text, int timeout_ms) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The screen is looked at about every 50 ms and at once on entry, so text already there costs
    // no wait. Rows are joined by line ends, so text that wraps is not found.
    while (std::chrono::steady_clock::now() < end) {
        if (screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool tmux_session::wait_gone(const std::string& text, int timeout_ms) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (screen().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string tmux_session::output() const { return read_file(home_.file("output")); }

// Reports true until the status file has been renamed into place, so once this is false
// exit_status has a whole number to read.
bool tmux_session::running() const { return !file_exists(status_file_); }

bool tmux_session::wait_exit(int timeout_ms) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (!running()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int tmux_session::exit_status() const {
    std::string s = read_file(status_file_);
    // No status yet, as the program is still running.
    if (s.empty()) return -1;
    return std::stoi(s);
}

void tmux_session::resize(int cols, int rows) {
    command("resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

// This is the first process in the pane, the shell that waits and writes the status; the program
// is started from it.
int tmux_session::pane_pid() const {
    std::string s = command("display-message -p -t 0 '#{pane_pid}'");
    return s.empty() ? -1 : std::stoi(s);
}

}  // namespace testing_support
