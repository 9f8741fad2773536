// The ncursesw back end: the 80 x 25 buffer at the top left of the terminal, keys decoded
// from the terminal's bytes, and the terminal put back on every way out of the program.
// The library reads the terminal's description and sets up and ends its modes and alternate
// screen; the cells themselves are written by screen_update (screen_update.cpp).
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/os/files.h"
#include "platform/term/keys.h"
#include "platform/term/term_inner.h"

namespace {

// A key word as the program will read it, with the mouse event of a key_mouse.
struct delivered_key {
    std::uint16_t key = 0;
    mouse_event mouse{};
};

bool is_wheel(const delivered_key& k) { return k.key == key_mouse && k.mouse.turns_wheel(); }

// Press and release reports (1000) in the SGR form (1006), which has no limit on the cell;
// the terminal's description says whether it has a mouse at all (kmous), not how to ask.
constexpr std::string_view mouse_reports_on = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_reports_off = "\x1b[?1006l\x1b[?1000l";

struct curses_state {
    SCREEN* screen = nullptr;
    std::FILE* tty_out = nullptr;  // our own /dev/tty when standard output goes elsewhere
    int out_fd = 1;
    bool too_small = false;
    terminal_strings strings;
    terminal_view view;  // what the terminal shows; the library's own refresh is never used
    key_decoder decoder;
    std::string input;     // bytes read from the terminal, not yet decoded
    bool input_ended = false;
    std::deque<delivered_key> keys;
    bool mouse_reports = false;  // the terminal was asked for mouse reports
    mouse_event mouse;           // of the last key_mouse taken
    // The last press not yet part of a double click: where and when it came.
    std::optional<std::chrono::steady_clock::time_point> press_time;
    mouse_event press;
};
curses_state cs;

// What the signal handlers need, kept where a handler can use it without allocating.
struct restore_data {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    struct termios tty {};
    bool have_tty = false;
    int fd = 1;
};
restore_data restore;
volatile std::sig_atomic_t program_mode = 0;  // the terminal is ours and needs restoring
volatile std::sig_atomic_t resized = 0;
std::array<int, 2> resize_pipe = {-1, -1};  // the resize handler's note to the key wait

constexpr std::array<int, 11> restoring_signals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT,
                                                   SIGBUS,  SIGFPE,  SIGILL, SIGTRAP, SIGSYS};
std::array<struct sigaction, 32> previous_actions{};
bool handlers_installed = false;

// Async-signal-safe: only write() and tcsetattr().
void restore_from_signal() {
    if (!program_mode) return;
    program_mode = 0;
    write_fully(restore.fd, restore.bytes.data(), restore.length);
    if (restore.have_tty) tcsetattr(STDIN_FILENO, TCSANOW, &restore.tty);
}

void on_restoring_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    restore_from_signal();
    if (sig >= 0 && sig < static_cast<int>(previous_actions.size()))
        sigaction(sig, &previous_actions[static_cast<std::size_t>(sig)], nullptr);
    errno = saved_errno;
    // A fault raised by the processor happens again on return, now under the previous
    // handler (the default, or a sanitizer's report); a sent signal is sent again.
    const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) &&
                       info != nullptr && info->si_code > 0;
    if (!fault) raise(sig);
}

void on_resize(int) {
    const int saved_errno = errno;
    resized = 1;
    if (resize_pipe[1] >= 0) {
        const char b = 'r';
        [[maybe_unused]] ssize_t n = ::write(resize_pipe[1], &b, 1);
    }
    errno = saved_errno;
}

std::string mouse_off() { return cs.mouse_reports ? std::string(mouse_reports_off) : ""; }

// Reports are asked for where the terminal has a mouse, unless the user wants the terminal's
// own selection (AXT_MOUSE=0).
bool wants_mouse_reports() {
    const char* setting = std::getenv("AXT_MOUSE");
    if (setting != nullptr && std::string_view(setting) == "0") return false;
    return !terminal_string("kmous").empty();
}

void prepare_restore_bytes() {
    std::string seq = mouse_off() + terminal_string("rmkx") + cursor_style_sequence(cs.strings, 0) +
                      cs.strings.sgr0 + cs.strings.cnorm + terminal_string("rmcup");
    if (seq.size() > restore.bytes.size()) seq.resize(restore.bytes.size());
    std::memcpy(restore.bytes.data(), seq.data(), seq.size());
    restore.length = seq.size();
    restore.fd = cs.out_fd;
}

void choose_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0) return;
    // The glyphs of code page 437 need Unicode; terminals today speak UTF-8 whatever the
    // locale says.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

// Colours only where the terminal sets them by number (setaf, setab) and the user has not
// refused them (NO_COLOR): otherwise the terminal is sent no colour at all, not even its
// default pair, and every cell takes the monochrome rendition.
colour_depth colours_to_use() {
    if (colour_refused_by_user() || cs.strings.setaf.empty() || cs.strings.setab.empty()) return colour_depth::none;
    const int colours = tigetnum("colors");
    if (colours >= 16) return colour_depth::sixteen;
    if (colours >= 8) return colour_depth::eight;
    return colour_depth::none;
}

void send(const std::string& bytes) { write_fully(cs.out_fd, bytes.data(), bytes.size()); }

void measure_terminal() {
    struct winsize ws {};
    if (ioctl(cs.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    cs.view.rows = LINES;
    cs.view.cols = COLS;
    cs.too_small = LINES < screen_rows || COLS < screen_cols;
    cs.view.cells_valid = false;
    if (cs.too_small) send(enlarge_request(cs.strings, cs.view));
}

void take_resize() {
    if (!resized) return;
    resized = 0;
    char drain[64];
    while (::read(resize_pipe[0], drain, sizeof drain) > 0) {
    }
    measure_terminal();
}

// Reads what the terminal has sent; the first byte waits up to timeout_ms.
int read_terminal_byte(int timeout_ms) {
    if (cs.input.empty() && !cs.input_ended) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int n;
        do n = poll(&p, 1, timeout_ms);
        while (n < 0 && errno == EINTR && timeout_ms < 0);
        if (n > 0) {
            char buf[256];
            ssize_t got;
            do got = ::read(STDIN_FILENO, buf, sizeof buf);
            while (got < 0 && errno == EINTR);
            if (got > 0)
                cs.input.append(buf, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                cs.input_ended = true;
        }
    }
    if (cs.input.empty()) return -1;
    const int b = static_cast<unsigned char>(cs.input.front());
    cs.input.erase(0, 1);
    return b;
}

// A press at the cell of the press before, within the interval, is the second of a double
// click and comes in its place; the press after a double click starts afresh.
mouse_event timed(mouse_event e) {
    if (e.kind != mouse_kind::press) return e;
    const auto now = std::chrono::steady_clock::now();
    const bool second = cs.press_time && e.row == cs.press.row && e.col == cs.press.col &&
                        now - *cs.press_time <= std::chrono::milliseconds(mouse_double_click_ms);
    if (second) {
        cs.press_time.reset();
        e.kind = mouse_kind::double_click;
        return e;
    }
    cs.press_time = now;
    cs.press = e;
    return e;
}

void decode_waiting_keys() {
    do {
        if (auto key = decode_key(cs.decoder))
            cs.keys.push_back({*key, *key == key_mouse ? timed(cs.decoder.mouse) : mouse_event{}});
    } while (!cs.input.empty() || decoder_has_pending(cs.decoder));
    // Keys typed while the screen cannot be shown would act blind.
    if (cs.too_small) cs.keys.clear();
}

[[noreturn]] void terminal_gone() {
    term_close();
    std::signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    // Reached only when SIGHUP is blocked, a mask the program may inherit from whoever
    // started it: the status a hangup gives a shell.
    std::_Exit(129);
}

bool input_waiting(int timeout_ms) {
    if (!cs.input.empty() || decoder_has_pending(cs.decoder)) return true;
    std::array<struct pollfd, 2> p = {{{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}}};
    const int n = poll(p.data(), p.size(), timeout_ms);
    if (n <= 0) return false;
    if (p[1].revents & POLLIN) take_resize();
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL) && !(p[0].revents & POLLIN)) terminal_gone();
    return (p[0].revents & POLLIN) != 0;
}

void close_at_exit() { term_close(); }

// A screen of 80 x 25 cells needs a terminal that places the cursor anywhere and keeps what
// was drawn: a hardcopy or generic one ("dumb") would show one garbled line.
bool can_show_the_screen() {
    return !terminal_string("cup").empty() && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
}

}  // namespace

void curses_install_signal_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    for (int sig : restoring_signals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        previous_actions[static_cast<std::size_t>(sig)] = old;
        // A signal the user chose to ignore (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction sa {};
        sa.sa_sigaction = on_restoring_signal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

void curses_open() {
    if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr,
                     "%s: standard input is not a terminal; start it from a terminal "
                     "(or give it a key script in AXT_KEYS)\n",
                     program_invocation_short_name);
        std::exit(2);
    }
    choose_locale();
    cs = {};
    cs.out_fd = STDOUT_FILENO;
    std::FILE* out = stdout;
    if (!isatty(STDOUT_FILENO)) {
        // Standard output is a file: the screen goes to the terminal itself.
        cs.tty_out = std::fopen("/dev/tty", "w");
        if (cs.tty_out) {
            out = cs.tty_out;
            cs.out_fd = fileno(cs.tty_out);
        }
    }
    std::fflush(stdout);
    restore.have_tty = tcgetattr(STDIN_FILENO, &restore.tty) == 0;
    // Ours before the library's: it then leaves SIGINT and SIGTERM alone, and a signal ends
    // the program as the signal, not as a plain failure.
    curses_install_signal_handlers();
    cs.screen = newterm(nullptr, out, stdin);
    if (!cs.screen) {
        const char* t = std::getenv("TERM");
        std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n", program_invocation_short_name,
                     t ? t : "");
        if (cs.tty_out) std::fclose(cs.tty_out);
        std::exit(2);
    }
    set_term(cs.screen);
    if (!can_show_the_screen()) {
        const char* t = std::getenv("TERM");
        endwin();
        delscreen(cs.screen);
        cs.screen = nullptr;
        if (restore.have_tty) tcsetattr(STDIN_FILENO, TCSADRAIN, &restore.tty);
        std::fprintf(stderr,
                     "%s: the terminal type \"%s\" cannot show the screen (it cannot place "
                     "the cursor); set TERM to the type of your terminal\n",
                     program_invocation_short_name, t ? t : "");
        if (cs.tty_out) std::fclose(cs.tty_out);
        std::exit(2);
    }
    // Every key is a key word, as the BIOS read gives it: Ctrl-C, Ctrl-S and Ctrl-Z reach the
    // program as keys, so a slip of the finger cannot throw away an unsaved table.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    cs.strings = read_terminal_strings();
    cs.view.colours = colours_to_use();
    if (const char* delay = std::getenv("ESCDELAY"); delay && std::atoi(delay) > 0)
        cs.decoder.escape_ms = std::atoi(delay);
    cs.decoder.read = read_terminal_byte;
    cs.mouse_reports = wants_mouse_reports();
    prepare_restore_bytes();
    std::fflush(out);
    // The keypad in application mode, so its Enter can be told from the main one.
    send(terminal_string("smkx") + std::string(cs.mouse_reports ? mouse_reports_on : ""));
    // The library's start (the alternate screen and its modes) goes out with its first
    // refresh, the only one: the screen is written by screen_update.
    wnoutrefresh(stdscr);
    doupdate();

    if (resize_pipe[0] < 0 && pipe2(resize_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        resize_pipe[0] = resize_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_resize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);

    program_mode = 1;
    static bool exit_hook = false;
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(close_at_exit);
    }
    measure_terminal();
    curses_refresh();
}

void curses_close() {
    if (!cs.screen) return;
    signal(SIGWINCH, SIG_DFL);
    // The cursor was shown and hidden behind the library's back: it is shown again here.
    send(mouse_off() + terminal_string("rmkx") + cursor_style_sequence(cs.strings, 0) + cs.strings.cnorm);
    program_mode = 0;
    endwin();
    // Without an alternate screen the program's screen would stay behind the farewell: only
    // what follows it remains.
    if (terminal_string("rmcup").empty()) {
        send(cs.strings.clear);
    }
    delscreen(cs.screen);
    cs.screen = nullptr;
    if (restore.have_tty) tcsetattr(STDIN_FILENO, TCSADRAIN, &restore.tty);
    if (cs.tty_out) std::fclose(cs.tty_out);
    cs.tty_out = nullptr;
}

bool curses_has_color() { return cs.view.colours != colour_depth::none; }

void curses_refresh() {
    if (!cs.screen) return;
    take_resize();
    if (cs.too_small) return;
    send(screen_update(cs.strings, cs.view, screen_buffer, term_cursor));
}

mouse_event curses_mouse_event() { return cs.mouse; }

std::uint16_t curses_getkey() {
    for (;;) {
        if (!cs.keys.empty()) {
            const delivered_key k = cs.keys.front();
            cs.keys.pop_front();
            if (k.key == key_mouse) cs.mouse = k.mouse;
            return k.key;
        }
        if (cs.input_ended) terminal_gone();
        curses_refresh();
        if (input_waiting(-1)) decode_waiting_keys();
    }
}

bool curses_key_ready() {
    curses_refresh();
    if (cs.keys.empty() && !cs.input_ended && input_waiting(0)) decode_waiting_keys();
    // A wheel turn while the program is busy is no key, and would only hide one behind it.
    while (!cs.keys.empty() && is_wheel(cs.keys.front())) cs.keys.pop_front();
    return !cs.keys.empty();
}
