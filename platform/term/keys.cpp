// BIOS keyboard words of a US keyboard, and the decoding of what a terminal sends.
#include <array>
#include <utility>

#include "platform/term/keys.h"
#include "platform/term/term_inner.h"

namespace {

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 30> key_names = {{
    {"Enter", key_enter},   {"Esc", key_esc},         {"Tab", key_tab},   {"S-Tab", key_shift_tab},
    {"BS", key_backspace},  {"Space", key_space},     {"Up", key_up},     {"Down", key_down},
    {"Left", key_left},     {"Right", key_right},     {"Home", key_home}, {"End", key_end},
    {"PgUp", key_pgup},     {"PgDn", key_pgdn},       {"Ins", key_ins},   {"Del", key_del},
    {"KP-Del", key_pad_del}, {"KP-Enter", key_pad_enter},
    {"F1", key_f1},   {"F2", key_f2},   {"F3", key_f3},   {"F4", key_f4},
    {"F5", key_f5},   {"F6", key_f6},   {"F7", key_f7},   {"F8", key_f8},
    {"F9", key_f9},   {"F10", key_f10}, {"F11", key_f11}, {"F12", key_f12},
}};

// Keypad keys in the terminal's application mode (ESC O x): the digits as NumLock types them.
std::optional<std::uint16_t> keypad_word(int c) {
    switch (c) {
        case 'M': return key_pad_enter;
        case 'E': return key_pad_centre;
        case 'j': return key_pad_star;
        case 'k': return key_pad_plus;
        case 'l': return typed_key(',');
        case 'm': return key_pad_minus;
        case 'n': return key_pad_del;
        case 'o': return key_pad_slash;
        case 'p': return key_pad_0;
        case 'q': return key_pad_1;
        case 'r': return key_pad_2;
        case 's': return key_pad_3;
        case 't': return key_pad_4;
        case 'u': return key_pad_5;
        case 'v': return key_pad_6;
        case 'w': return key_pad_7;
        case 'x': return key_pad_8;
        case 'y': return key_pad_9;
        default: return std::nullopt;
    }
}

// The final letter of a cursor or function key sequence (CSI x or SS3 x).
std::optional<std::uint16_t> letter_key_word(int c) {
    switch (c) {
        case 'A': return key_up;
        case 'B': return key_down;
        case 'C': return key_right;
        case 'D': return key_left;
        case 'E': return key_pad_centre;
        case 'H': return key_home;
        case 'F': return key_end;
        case 'Z': return key_shift_tab;
        case 'P': return key_f1;
        case 'Q': return key_f2;
        case 'R': return key_f3;
        case 'S': return key_f4;
        default: return std::nullopt;
    }
}

// CSI n ~ keys, by their first parameter.
std::optional<std::uint16_t> tilde_key_word(int n) {
    switch (n) {
        case 1: case 7: return key_home;
        case 2: return key_ins;
        case 3: return key_del;
        case 4: case 8: return key_end;
        case 5: return key_pgup;
        case 6: return key_pgdn;
        case 11: return key_f1;
        case 12: return key_f2;
        case 13: return key_f3;
        case 14: return key_f4;
        case 15: return key_f5;
        case 17: return key_f6;
        case 18: return key_f7;
        case 19: return key_f8;
        case 20: return key_f9;
        case 21: return key_f10;
        case 23: return key_f11;
        case 24: return key_f12;
        default: return std::nullopt;
    }
}

int next_byte(key_decoder& d, int timeout_ms) {
    if (!d.pending.empty()) {
        const int b = static_cast<unsigned char>(d.pending.front());
        d.pending.erase(0, 1);
        return b;
    }
    return d.read(timeout_ms);
}

void push_back(key_decoder& d, int b) { d.pending.insert(0, 1, static_cast<char>(b)); }

// A mouse report as the key word the program reads: key_mouse for an event, else nothing.
std::optional<std::uint16_t> mouse_word(key_decoder& d, const std::optional<mouse_report>& report) {
    if (!report) return std::nullopt;
    const mouse_kind kind = mouse_report_kind(*report);
    if (kind == mouse_kind::none) return std::nullopt;
    d.mouse = {kind, report->row, report->col};
    return key_mouse;
}

// After ESC [ <: the SGR mouse report's parameters and its final M or m.
std::optional<std::uint16_t> decode_sgr_mouse(key_decoder& d) {
    std::string params;
    int b = next_byte(d, d.escape_ms);
    while (b >= 0x20 && b <= 0x3F && params.size() < 32) {
        params += static_cast<char>(b);
        b = next_byte(d, d.escape_ms);
    }
    if (b < 0x40 || b > 0x7E) {
        if (b >= 0) push_back(d, b);
        return std::nullopt;
    }
    return mouse_word(d, sgr_mouse_report(params, b));
}

// After ESC [ M: the older report's three bytes.
std::optional<std::uint16_t> decode_x10_mouse(key_decoder& d) {
    std::array<int, 3> bytes{};
    for (int& b : bytes) {
        b = next_byte(d, d.escape_ms);
        if (b < 0) return std::nullopt;
    }
    return mouse_word(d, x10_mouse_report(bytes[0], bytes[1], bytes[2]));
}

// After ESC [: parameter bytes, then one final byte. The Linux console's F1..F5 are ESC [ [ x.
std::optional<std::uint16_t> decode_csi(key_decoder& d) {
    int b = next_byte(d, d.escape_ms);
    if (b < 0) return key_word(us_scan['['], 0);  // Alt-[
    if (b == '[') {
        const int f = next_byte(d, d.escape_ms);
        if (f >= 'A' && f <= 'E') return key_word(static_cast<std::uint8_t>(scan_of(key_f1) + f - 'A'), 0);
        return std::nullopt;
    }
    if (b == '<') return decode_sgr_mouse(d);
    if (b == 'M') return decode_x10_mouse(d);
    int first_param = -1;
    int value = 0;
    bool in_first = true;
    while (b >= 0x20 && b <= 0x3F) {
        if (b >= '0' && b <= '9' && in_first && value < 1000) value = value * 10 + (b - '0');
        if (b == ';' && in_first) {
            first_param = value;
            in_first = false;  // modifiers (;2 Shift, ;5 Ctrl) are not told apart
        }
        b = next_byte(d, d.escape_ms);
    }
    if (in_first) first_param = value;
    if (b < 0x40 || b > 0x7E) {
        if (b >= 0) push_back(d, b);  // a sequence cut short: the byte starts the next key
        return std::nullopt;
    }
    if (b == '~') return tilde_key_word(first_param);
    return letter_key_word(b);
}

// After ESC O: cursor keys in application mode, F1..F4, and the keypad.
std::optional<std::uint16_t> decode_ss3(key_decoder& d) {
    int b = next_byte(d, d.escape_ms);
    if (b < 0) return alt_key_word('O');
    while (b >= '0' && b <= '9') b = next_byte(d, d.escape_ms);  // modifiers are not told apart
    if (b < 0) return std::nullopt;
    if (auto k = letter_key_word(b); k && b != 'E') return k;
    return keypad_word(b);
}

std::optional<std::uint16_t> decode_escape(key_decoder& d) {
    const int b = next_byte(d, d.escape_ms);
    if (b < 0) return key_esc;  // nothing followed quickly: the Esc key itself
    if (b == '[') return decode_csi(d);
    if (b == 'O') return decode_ss3(d);
    if (b == 0x1B) {
        push_back(d, b);
        return key_esc;
    }
    if (auto alt = alt_key_word(static_cast<unsigned char>(b))) return alt;
    if (b > 0x20 && b < 0x7F) return key_word(us_scan[static_cast<std::size_t>(b)], 0);
    push_back(d, b);  // Esc, then a control key or a character of its own
    return key_esc;
}

std::optional<std::uint16_t> decode_utf8(key_decoder& d, int lead) {
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;  // a stray continuation byte
    }
    for (int i = 0; i < extra; ++i) {
        const int b = next_byte(d, d.escape_ms);
        if (b < 0) return std::nullopt;
        if ((b & 0xC0) != 0x80) {
            push_back(d, b);
            return std::nullopt;
        }
        c = (c << 6) | static_cast<char32_t>(b & 0x3F);
    }
    // A character of the code page that no key of the US keyboard types comes as
    // Alt+keypad entry did: scan code 0.
    if (auto ch = unicode_to_cp437(c)) {
        if (*ch < 0x7F) return us_key_word(*ch);
        return *ch;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> us_key_word(unsigned char c) {
    if (const auto word = typed_key(static_cast<char>(c))) return word;
    return std::nullopt;
}

std::optional<std::uint16_t> alt_key_word(unsigned char c) {
    if (const auto word = alt_key(static_cast<char>(c))) return word;
    return std::nullopt;
}

std::optional<std::uint16_t> ctrl_key_word(unsigned char c) {
    if (const auto word = ctrl_key(static_cast<char>(c))) return word;
    return std::nullopt;
}

std::optional<std::uint16_t> named_key_word(std::string_view name) {
    for (const auto& [n, word] : key_names)
        if (n == name) return word;
    return std::nullopt;
}

std::optional<mouse_report> sgr_mouse_report(std::string_view params, int final_byte) {
    if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
    std::array<int, 3> values{};
    std::size_t n = 0;
    bool digits = false;
    for (char c : params) {
        if (c == ';') {
            if (!digits || ++n == values.size()) return std::nullopt;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            if (values[n] > 9999) return std::nullopt;
            values[n] = values[n] * 10 + (c - '0');
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || n != 2 || values[1] < 1 || values[2] < 1) return std::nullopt;
    return mouse_report{values[0], final_byte == 'm', values[2] - 1, values[1] - 1};
}

std::optional<mouse_report> x10_mouse_report(int b, int x, int y) {
    if (b < 32 || x < 33 || y < 33) return std::nullopt;
    return mouse_report{b - 32, false, y - 33, x - 33};
}

mouse_kind mouse_report_kind(const mouse_report& r) {
    constexpr int modifiers = 4 | 8 | 16;
    const int code = r.button & ~modifiers;
    if (r.release) return mouse_kind::none;
    switch (code) {
        case 0: return mouse_kind::press;
        case 64: return mouse_kind::wheel_up;
        case 65: return mouse_kind::wheel_down;
        default: return mouse_kind::none;  // other buttons, releases (3), drags and moves (32+)
    }
}

std::optional<std::uint16_t> decode_key(key_decoder& d) {
    const int b = next_byte(d, -1);
    if (b < 0) return std::nullopt;
    switch (b) {
        case 0x1B: return decode_escape(d);
        case 0x0D:
        case 0x0A: return key_enter;
        case 0x7F:
        case 0x08: return key_backspace;
        default: break;
    }
    if (b >= 0x80) return decode_utf8(d, b);
    return us_key_word(static_cast<unsigned char>(b));
}
