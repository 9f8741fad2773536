// What the terminal back ends share among themselves; the rest of the program sees term.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term.h"

// ---- code page 437 ---------------------------------------------------------------------
std::string utf8_encode(char32_t c);
// The code page 437 character a typed Unicode character stands for, if any (0x20..0xFF).
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

// ---- key words -------------------------------------------------------------------------
// The words themselves are in platform/term/keys.h.
// The BIOS word of a character typed on a US keyboard (its scan code and the character);
// nullopt for bytes no key of that keyboard types.
std::optional<std::uint16_t> us_key_word(unsigned char c);
// Alt with a letter or a digit of the top row.
std::optional<std::uint16_t> alt_key_word(unsigned char c);
// Ctrl with a letter.
std::optional<std::uint16_t> ctrl_key_word(unsigned char c);
// The named keys of key scripts ("Enter", "F1", "KP-Del", ...).
std::optional<std::uint16_t> named_key_word(std::string_view name);

// ---- terminal input decoding ---------------------------------------------------------
// A source of input bytes: the next byte, or -1 when none comes within timeout_ms
// (a negative timeout waits as long as it takes; -1 then means the input has ended).
using byte_reader = std::function<int(int timeout_ms)>;

struct key_decoder {
    byte_reader read;
    int escape_ms = 50;   // how soon the rest of an escape sequence or an Alt key must follow
    std::string pending;  // bytes read ahead that belong to the next key
    mouse_event mouse;    // the event of the last key_mouse decoded
};

// Decodes the next key from the terminal's bytes. nullopt when the input has ended or the
// bytes formed nothing the program knows (a sequence of an unknown key is dropped whole, and
// so is a mouse report that is no event). A mouse event is key_mouse, with decoder.mouse
// saying which; its kind is press, never double_click (the back end times those).
std::optional<std::uint16_t> decode_key(key_decoder& decoder);

// ---- mouse reports -----------------------------------------------------------------------
// The button code of a report: the low two bits the button (0 left, 1 middle, 2 right, 3 a
// release in the older form), 4 Shift, 8 Meta, 16 Ctrl, 32 motion, 64 the wheel (64 up,
// 65 down), 128 the extra buttons.
struct mouse_report {
    int button = 0;
    bool release = false;  // the SGR form's final 'm'
    int row = 0;           // cells from 0
    int col = 0;
};
// The SGR form (mode 1006), ESC [ < B ; X ; Y M (press) or m (release): params is the text
// between '<' and the final byte. nullopt for anything else.
std::optional<mouse_report> sgr_mouse_report(std::string_view params, int final_byte);
// The older form, ESC [ M b x y, each of the three bytes 32 more than its value (X and Y
// counted from 1, as in the SGR form).
std::optional<mouse_report> x10_mouse_report(int b, int x, int y);
// The event a report stands for; none for drags, moves, releases and the other buttons.
// The modifiers are not told apart.
mouse_kind mouse_report_kind(const mouse_report& report);
// True when a byte is waiting in the decoder's own read-ahead.
inline bool decoder_has_pending(const key_decoder& decoder) { return !decoder.pending.empty(); }

// ---- key scripts -----------------------------------------------------------------------
struct script_token {
    bool busy = false;   // written with a leading '!': pressed while the program is busy
    bool dump = false;   // {dump} rather than a key
    std::uint16_t key = 0;  // key_mouse for a mouse event
    mouse_event mouse{};    // Click(R,C), DoubleClick(R,C), WheelUp(R,C), WheelDown(R,C)
    bool operator==(const script_token&) const = default;
};

struct parsed_script {
    std::vector<script_token> tokens;
    std::string error;  // empty when the whole script is good
};

parsed_script parse_key_script(std::string_view text);

// ---- writing the cell buffer to a terminal ---------------------------------------------
// A string of the terminal set up last (setupterm, newterm), without the delays ("$<50>")
// that its entry asks of a real terminal of old: those are for a terminal library to wait,
// never bytes to send. Empty where the terminal has none.
std::string terminal_string(const char* name);

enum class colour_depth { none, eight, sixteen };

// How a cell looks on the terminal: its colour numbers (-1: the terminal's own) and modes.
struct rendition {
    short fg = -1, bg = -1;
    bool bold = false, reverse = false, underline = false, invisible = false;
    bool operator==(const rendition&) const = default;
};
// A DOS attribute as a terminal of that many colours shows it.
rendition rendition_of(std::uint8_t attr, colour_depth colours);

// The terminal's terminfo strings the writer uses, without their padding (empty: the
// terminal has none), and its flags.
struct terminal_strings {
    std::string cup, hpa, vpa, cuf, cuf1, cub1, cr, ech, el, clear, sgr0, op, setaf, setab, bold,
        rev, smul, invis, civis, cnorm, rmam, smam, cursor_style;
    bool bce = false, msgr = false, am = false, xenl = false;
    bool sgr0_resets_colours = false;  // the reset is ECMA-48's, which resets colours too
};
// Of the terminal set up last (setupterm, newterm).
terminal_strings read_terminal_strings();

// What the terminal shows, as far as the writer knows: its cells (at the top left of a
// terminal of rows x cols), the cursor (-1: unknown), the rendition set, the cursor's
// visibility and DECSCUSR style (-1: unknown).
struct terminal_view {
    int rows = screen_rows, cols = screen_cols;
    colour_depth colours = colour_depth::none;
    std::array<screen_element, screen_rows * screen_cols> cells{};
    bool cells_valid = false;  // false: the next update clears the screen and draws it all
    int row = -1, col = -1;
    rendition now{};
    bool now_known = false;
    int visible = -1;
    int style = -1;
};

// The bytes that make the terminal show the buffer and the cursor, ending in the plain
// rendition; empty when it shows them already. The view is updated to match.
std::string screen_update(const terminal_strings& t, terminal_view& v,
                          const std::array<screen_element, screen_rows * screen_cols>& buffer,
                          const cursor_state& cursor);
// The request to enlarge a terminal smaller than 80 x 25, centred on the cleared screen, the
// cursor hidden; the next update draws the whole screen.
std::string enlarge_request(const terminal_strings& t, terminal_view& v);
// DECSCUSR: 0 the terminal's default shape, 1 a blinking block, 3 a blinking underline.
std::string cursor_style_sequence(const terminal_strings& t, int style);

// ---- back ends -------------------------------------------------------------------------
// The screen dump of the scripted back end, as it is appended to the dump file.
std::string format_dump(int number);

void script_open(const char* keys_path);
void script_dump();
std::uint16_t script_getkey();
bool script_key_ready();

mouse_event script_mouse_event();

void curses_open();
mouse_event curses_mouse_event();
void curses_close();
void curses_refresh();
std::uint16_t curses_getkey();
bool curses_key_ready();
bool curses_has_color();
// A non-empty NO_COLOR: the user wants no colour at all, whatever the terminal could show.
bool colour_refused_by_user();
// Restores the terminal on SIGINT, SIGTERM, SIGHUP, SIGQUIT and fatal signals, then lets the
// signal take its course; harmless while no terminal is in program mode.
void curses_install_signal_handlers();
