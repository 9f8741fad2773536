// Terminal back ends: show the 80 x 25 cell buffer and deliver BIOS keyboard words.
//
// Two back ends sit behind these functions: ncursesw for people, and the scripted one
// (AXT_KEYS=FILE, screens appended to AXT_DUMP=FILE) for tests. term_open() picks one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;

// One text-mode cell: a code page 437 character and a DOS attribute.
struct screen_element {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
};

// The cell buffer, row-major (row * 80 + column). The kit draws only here.
extern std::array<screen_element, screen_rows * screen_cols> screen_buffer;

// Hardware cursor: position and shape (start scan line, end scan line). A start line with
// bit 5 set (0x20) hides the cursor, as on the PC.
struct cursor_state {
    int row = 0;
    int col = 0;
    std::uint8_t start = 6;
    std::uint8_t end = 7;
};
extern cursor_state term_cursor;

// Cursor shapes the program uses.
constexpr std::uint16_t cursor_underline = 0x0607;  // insert
constexpr std::uint16_t cursor_block = 0x0007;      // overtype
constexpr std::uint16_t cursor_hidden = 0x2000;

// Chooses and starts a back end. Scripted when AXT_KEYS is set (not empty); a script that
// cannot be read or holds an unknown token: a message on stderr and exit status 2, before
// anything is shown. Otherwise ncursesw, which requires standard input to be a terminal
// (else: a message on stderr and exit status 2); the screen goes to standard output, or to
// /dev/tty when standard output is redirected. ncursesw takes the keyboard raw: Ctrl-C and
// Ctrl-Z are keys like any other. The restoring signal handlers and an atexit hook that calls
// term_close() are installed here, so every way out of the program puts the terminal back.
// Opening again after term_close() is allowed; the same key script goes on where it stood.
void term_open();
// Restores the terminal; safe to call more than once.
void term_close();
bool term_is_open();
bool term_is_scripted();
// True when the back end can show colours (the kit then uses its colour table); never
// while NO_COLOR is set and not empty, when the terminal is sent no colour at all.
bool term_has_color();

// Shows the buffer and the cursor now (the key read and poll do this themselves).
void term_refresh();

// Waits for a key and returns its BIOS keyboard word (scan code high, character low); opens
// the back end first if need be. Scripted: when the script is used up, appends a final dump,
// restores and exits(3). ncursesw: keys typed while the terminal is smaller than 80 x 25 (and
// shows the request to enlarge it) are dropped; a terminal that goes away ends the program as
// SIGHUP does.
std::uint16_t term_getkey();
// Keyboard poll: true when a key is waiting (it is then taken by the next term_getkey()). A
// press of the left button counts as a key here; a wheel turn waiting at the head of the
// keys is no key and is dropped.
bool term_key_ready();

// The mouse, where the terminal reports it: each press of the left button, double click and
// wheel turn comes from term_getkey() as key_mouse (platform/term/keys.h), and this tells
// which event the last key_mouse stood for and its cell (row and column from 0). A double
// click is the second press at the same cell within mouse_double_click_ms of the first,
// delivered in place of that press. Drags, moves, releases and the other buttons are no
// events. The ncursesw back end asks for reports where the terminal's description has a
// mouse (terminfo kmous) and AXT_MOUSE is not 0.
enum class mouse_kind { none, press, double_click, wheel_up, wheel_down };
struct mouse_event {
    mouse_kind kind = mouse_kind::none;
    int row = 0;
    int col = 0;
    bool operator==(const mouse_event&) const = default;
    // A press of the left button, the second one of a double click included.
    bool presses() const { return kind == mouse_kind::press || kind == mouse_kind::double_click; }
    bool turns_wheel() const { return kind == mouse_kind::wheel_up || kind == mouse_kind::wheel_down; }
};
constexpr int mouse_double_click_ms = 400;
mouse_event term_mouse_event();

// Appends the current screen to the dump file (scripted back end; no-op otherwise).
void term_dump();

// Installs the handlers that restore the terminal on SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), then let the
// signal end the program as it would have. A signal that was ignored stays ignored.
// term_open() does this itself; calling it again changes nothing.
void term_install_signal_handlers();

// Code page 437 to Unicode, as the terminal and the dumps show it (0x00 is a blank).
char32_t cp437_to_unicode(std::uint8_t ch);
std::string cp437_to_utf8(std::uint8_t ch);
