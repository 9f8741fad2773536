/*
 * Drives the program inside a tmux pane and checks what it shows. A session builds one shell
 * command line from the install and the options, then sends keys and polls either the current
 * screen or the whole output since the start. Waiting functions look repeatedly until a deadline,
 * and most record a test failure with the last screen when it passes. The helpers at the top turn
 * terminal text into rows, cells and plain drawn text, and read /proc to find the running program.
 */
#include "tests/support/e2e_session.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/script_run.h"

namespace e2e {

namespace fs = std::filesystem;
using testing_support::bin_dir;

namespace {

// Quotes a word for the shell. Nothing is special inside single quotes except the quote itself, so
// each one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// UTF-8 to code points; the pane only holds well-formed text.
std::u32string code_points(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length and the top bits, and each following byte adds six more.
        // For E2 94 82, n is 3 and cp goes from 0x2 to 0x94 to 0x2502, the vertical line.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The size check keeps a sequence cut off at the end of the string from being read past
        // it.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    // With <= rather than <, text ending in a newline yields one more, empty row, and an empty
    // string yields a single empty row.
    while (start <= screen.size()) {
        const std::size_t end = screen.find('\n', start);
        rows.push_back(screen.substr(start, end == std::string::npos ? std::string::npos
                                                                     : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

// What the program wrote, its escape sequences taken out: the text it drew, in order.
std::string drawn_text(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\x1b') {
            text += output[i];
            continue;
        }
        // The output may stop right after an escape byte; there is then nothing more to skip.
        if (++i >= output.size()) break;
        if (output[i] == '[') {  // a control sequence ends with a byte from @ to ~
            // Stops on the final byte itself, which the outer loop's increment then steps over.
            while (++i < output.size() && (output[i] < '@' || output[i] > '~')) {}
        } else if (output[i] == ']') {  // an operating system command ends with BEL or ST
            while (++i < output.size() && output[i] != '\a' && output[i] != '\x1b') {}
        } else if (output[i] == '(' || output[i] == ')') {  // a character set choice
            ++i;
        }
    }
    return text;
}

int parent_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may hold spaces or parentheses of its own, so the
    // fields are counted from the last one. From "12 (a) b) S 7" the scan sees " S 7" and returns
    // 7. A process that is already gone gives an empty line and -1.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    int ppid = -1;
    std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid);
    return ppid;
}

std::string command_name(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

install make_install() {
    install i;
    i.root = testing_support::make_temp_dir();
    i.prog = i.root + "/prog";
    i.work = i.root + "/work";
    fs::create_directories(i.prog);
    fs::create_directories(i.work);
    for (const char* name : {"axt", "calibra", "ORLUNEKT.HLP", "HYPE"})
        fs::copy_file(bin_dir() + "/" + name, i.prog + "/" + name,
                      fs::copy_options::overwrite_existing);
    return i;
}

std::string as_shown(const std::string& cp437) {
    std::string out;
    // Only this byte is translated; all others pass through unchanged.
    for (char c : cp437) out += c == '\xB3' ? std::string("\u2502") : std::string(1, c);
    return out;
}

session::session(const install& where, const session_options& o) {
    std::map<std::string, std::string> env = o.env;
    // Backups, the configuration and the log stay in the install's folder unless the test
    // names others.
    env.try_emplace("XDG_DATA_HOME", where.root + "/data");
    env.try_emplace("XDG_CONFIG_HOME", where.root + "/config");
    env.try_emplace("XDG_STATE_HOME", where.root + "/state");
    // Assigned rather than emplaced, so the option wins over a value in the test's own
    // environment.
    if (o.virtual_clock) env["AXT_TEST_CLOCK"] = "1";
    // The launcher stays unquoted so that it can carry arguments of its own, while the program
    // path and its arguments are quoted one by one.
    std::string command = (o.launcher.empty() ? "" : o.launcher + " ") + quote(where.axt());
    for (const auto& a : o.args) command += " " + quote(a);
    if (!o.before.empty()) command = o.before + "; " + command;
    // Saves the program's status before the trailing commands overwrite it, and the subshell makes
    // it the status of the whole line: a program that exits with 3 still gives 3 after a
    // successful cleanup.
    if (!o.after.empty()) command += "; s=$?; " + o.after + "; (exit $s)";
    term_ = std::make_unique<testing_support::tmux_session>(command, where.work, env, o.cols,
                                                           o.rows);
}

void session::keys(const std::vector<std::string>& names) {
    for (const auto& n : names) {
        if (n != "Escape") {
            term_->send({n});
            continue;
        }
        // Whatever the load, the program has read the Escape on its own once it draws its
        // answer: every Escape the tests send closes something.
        const std::size_t before = term_->output().size();
        // The output size has to be taken before the key is sent. Taken afterwards, it could
        // already include a quick answer, and the loop would wait for a second one.
        term_->send({n});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (term_->output().size() == before) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the program drew nothing after Escape:\n" << screen();
                // The remaining keys are not sent, since they would reach a program in an
                // unexpected state.
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void session::esc() { key("Escape"); }

void session::text(const std::string& typed) { term_->type(typed); }

bool session::shows(const std::string& text, int timeout_ms) const {
    if (term_->wait_for(text, timeout_ms)) return true;
    ADD_FAILURE() << "the screen never showed \"" << text << "\":\n" << screen();
    return false;
}

bool session::hides(const std::string& text, int timeout_ms) const {
    if (term_->wait_gone(text, timeout_ms)) return true;
    ADD_FAILURE() << "the screen kept showing \"" << text << "\":\n" << screen();
    return false;
}

bool session::showed(const std::string& text, int timeout_ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        // Searches the accumulated output, not the screen, so text that was since overwritten
        // still counts. The do loop looks at least once, even with a timeout of 0.
        if (drawn().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "the program never drew \"" << text << "\"; the screen now:\n" << screen();
    return false;
}

std::string session::drawn() const { return drawn_text(term_->output()); }

bool session::shows_exactly(const std::string& whole, int timeout_ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string last;
    do {
        // Kept outside the loop so that the failure message prints the very screen that was
        // compared last.
        last = screen();
        if (last == whole) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "the screen was never again\n" << whole << "\nbut\n" << last;
    return false;
}

std::string session::row(int r) const {
    const auto rows = lines_of(screen());
    // A row outside the screen gives an empty string instead of an invalid access.
    return r >= 0 && r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : "";
}

std::string session::list_row(int screen_row) const {
    const std::u32string cells = code_points(row(screen_row));
    // Cells 3 to 48 are wanted, so 49 are needed. Counting is done in code points because a line
    // glyph takes three bytes in UTF-8.
    if (cells.size() < 49) return {};
    return testing_support::utf8(cells.substr(3, 46));
}

// Looks through /proc for a process named axt that descends from the pane's process. Climbing the
// whole chain of parents, rather than checking one level, also finds it beneath a launcher. The
// climb ends at pid 1, or at -1 when a process has vanished meanwhile.
int session::program_pid() const {
    const int shell = term_->pane_pid();
    if (shell <= 0) return -1;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    int found = -1;
    while (dirent* e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        // Entries that are not process numbers convert to 0 and are skipped.
        if (pid <= 0 || command_name(pid) != "axt") continue;
        for (int p = parent_of(pid); p > 1; p = parent_of(p))
            if (p == shell) found = pid;
    }
    closedir(proc);
    return found;
}

std::string session::tmux_format(const std::string& format) const {
    std::string out = term_->command("display-message -p -t 0 " + quote(format));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string file_changed(const std::string& path, const std::string& old, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        // A file that does not exist yet is waited for and does not count as a change.
        if (testing_support::file_exists(path)) {
            std::string now = testing_support::read_file(path);
            if (now != old) return now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

bool at_main_list(const session& s, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string last;
    do {
        last = s.screen();
        const auto rows = lines_of(last);
        // The row count is tested first, and the later checks run only while clear is true, so no
        // index goes beyond the rows captured.
        bool clear = rows.size() >= 25 && rows[24].starts_with(" F1 Help  F2 Save  F3 Open") &&
                     rows[16].find("EEPROM Programmer Software") != std::string::npos &&
                     rows[5].find("STATUS") != std::string::npos;
        clear = clear && rows[2].find(" Channel \u2502 Frequency \u2502  Offset  \u2502 CTCSS \u2502 "
                                      "Tone  \u2551") != std::string::npos;
        // Every list row whole: the side lines, the column lines and the channel number.
        for (std::size_t r = 3; clear && r <= 11; ++r) {
            const std::u32string cells = code_points(rows[r]);
            clear = cells.size() >= 51 && cells[1] == U'\u2502' && cells[2] == U'\u2502' &&
                    cells[50] == U'\u2551';
            // These are the column lines inside the row. A window drawn over the list would break
            // them or the digits checked next.
            for (std::size_t c : {11u, 23u, 34u, 42u}) clear = clear && cells[c] == U'\u2502';
            for (std::size_t c = 5; clear && c < 8; ++c) clear = cells[c] >= U'0' && cells[c] <= U'9';
        }
        if (clear) {
            // The list's bottom border must show both of its corners, at the same cells as the
            // side lines above.
            const std::u32string bottom = code_points(rows[12]);
            clear = bottom.size() >= 51 && bottom[1] == U'\u2558' && bottom[50] == U'\u255D';
        }
        if (clear) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "the main list never came back clear:\n" << last;
    return false;
}

}  // namespace e2e
