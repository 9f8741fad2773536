// BIOS keyboard words of a US keyboard, and the decoding of what a terminal sends.
#include <array>
#include <utility>

#include "platform/term/term_inner.h"

namespace {

// Scan code of every ASCII character as the US keyboard types it (0: no key types it).
// Control characters are the Ctrl combinations of the letter keys and a few others.
constexpr std::array<std::uint8_t, 128> us_scan = {
    // 0x00: Ctrl-@ and Ctrl-A .. Ctrl-O (BS, Tab and Enter have their own keys)
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x0E, 0x0F, 0x24, 0x25, 0x26, 0x1C, 0x31, 0x18,
    // 0x10: Ctrl-P .. Ctrl-Z, Esc, Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x01, 0x2B, 0x1B, 0x07, 0x0C,
    // 0x20:  space ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0x30: 0 .. 9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // 0x40: @ A .. O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 0x50: P .. Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // 0x60: ` a .. o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 0x70: p .. z { | } ~ DEL (Ctrl-BS)
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

constexpr std::uint8_t alt_digit_one = 0x78;  // Alt-1 .. Alt-9 are 0x78 .. 0x80, Alt-0 0x81

constexpr std::uint16_t key_esc = 0x011B;
constexpr std::uint16_t key_enter = 0x1C0D;
constexpr std::uint16_t key_bs = 0x0E08;
constexpr std::uint16_t key_keypad_enter = 0xE00D;

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 30> key_names = {{
    {"Enter", 0x1C0D}, {"Esc", 0x011B},   {"Tab", 0x0F09},    {"S-Tab", 0x0F00},
    {"BS", 0x0E08},    {"Space", 0x3920}, {"Up", 0x4800},     {"Down", 0x5000},
    {"Left", 0x4B00},  {"Right", 0x4D00}, {"Home", 0x4700},   {"End", 0x4F00},
    {"PgUp", 0x4900},  {"PgDn", 0x5100},  {"Ins", 0x5200},    {"Del", 0x5300},
    {"KP-Del", 0x532E}, {"KP-Enter", 0xE00D},
    {"F1", 0x3B00},    {"F2", 0x3C00},    {"F3", 0x3D00},     {"F4", 0x3E00},
    {"F5", 0x3F00},    {"F6", 0x4000},    {"F7", 0x4100},     {"F8", 0x4200},
    {"F9", 0x4300},    {"F10", 0x4400},   {"F11", 0x8500},    {"F12", 0x8600},
}};

// Keypad keys in the terminal's application mode (ESC O x): the digits as NumLock types them.
std::optional<std::uint16_t> keypad_word(int c) {
    switch (c) {
        case 'M': return key_keypad_enter;
        case 'E': return 0x4C00;
        case 'j': return 0x372A;
        case 'k': return 0x4E2B;
        case 'l': return 0x332C;
        case 'm': return 0x4A2D;
        case 'n': return 0x532E;
        case 'o': return 0xE02F;
        case 'p': return 0x5230;
        case 'q': return 0x4F31;
        case 'r': return 0x5032;
        case 's': return 0x5133;
        case 't': return 0x4B34;
        case 'u': return 0x4C35;
        case 'v': return 0x4D36;
        case 'w': return 0x4737;
        case 'x': return 0x4838;
        case 'y': return 0x4939;
        default: return std::nullopt;
    }
}

// The final letter of a cursor or function key sequence (CSI x or SS3 x).
std::optional<std::uint16_t> letter_key_word(int c) {
    switch (c) {
        case 'A': return 0x4800;
        case 'B': return 0x5000;
        case 'C': return 0x4D00;
        case 'D': return 0x4B00;
        case 'E': return 0x4C00;
        case 'H': return 0x4700;
        case 'F': return 0x4F00;
        case 'Z': return 0x0F00;
        case 'P': return 0x3B00;
        case 'Q': return 0x3C00;
        case 'R': return 0x3D00;
        case 'S': return 0x3E00;
        default: return std::nullopt;
    }
}

// CSI n ~ keys, by their first parameter.
std::optional<std::uint16_t> tilde_key_word(int n) {
    switch (n) {
        case 1: case 7: return 0x4700;
        case 2: return 0x5200;
        case 3: return 0x5300;
        case 4: case 8: return 0x4F00;
        case 5: return 0x4900;
        case 6: return 0x5100;
        case 11: return 0x3B00;
        case 12: return 0x3C00;
        case 13: return 0x3D00;
        case 14: return 0x3E00;
        case 15: return 0x3F00;
        case 17: return 0x4000;
        case 18: return 0x4100;
        case 19: return 0x4200;
        case 20: return 0x4300;
        case 21: return 0x4400;
        case 23: return 0x8500;
        case 24: return 0x8600;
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

// After ESC [: parameter bytes, then one final byte. The Linux console's F1..F5 are ESC [ [ x.
std::optional<std::uint16_t> decode_csi(key_decoder& d) {
    int b = next_byte(d, d.escape_ms);
    if (b < 0) return key_word(us_scan['['], 0);  // Alt-[
    if (b == '[') {
        const int f = next_byte(d, d.escape_ms);
        if (f >= 'A' && f <= 'E') return static_cast<std::uint16_t>((0x3B + f - 'A') << 8);
        return std::nullopt;
    }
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
    if (b > 0x20 && b < 0x7F) return static_cast<std::uint16_t>(us_scan[b] << 8);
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
    if (c >= 0x80 || us_scan[c] == 0) return std::nullopt;
    return key_word(us_scan[c], c);
}

std::optional<std::uint16_t> alt_key_word(unsigned char c) {
    if (c >= 'a' && c <= 'z') return key_word(us_scan[c], 0);
    if (c >= 'A' && c <= 'Z') return key_word(us_scan[c], 0);
    if (c == '0') return key_word(alt_digit_one + 9, 0);
    if (c >= '1' && c <= '9') return key_word(static_cast<std::uint8_t>(alt_digit_one + c - '1'), 0);
    return std::nullopt;
}

std::optional<std::uint16_t> ctrl_key_word(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
    return key_word(us_scan[c], static_cast<std::uint8_t>(c - 'A' + 1));
}

std::optional<std::uint16_t> named_key_word(std::string_view name) {
    for (const auto& [n, word] : key_names)
        if (n == name) return word;
    return std::nullopt;
}

std::optional<std::uint16_t> decode_key(key_decoder& d) {
    const int b = next_byte(d, -1);
    if (b < 0) return std::nullopt;
    switch (b) {
        case 0x1B: return decode_escape(d);
        case 0x0D:
        case 0x0A: return key_enter;
        case 0x7F:
        case 0x08: return key_bs;
        default: break;
    }
    if (b >= 0x80) return decode_utf8(d, b);
    return us_key_word(static_cast<unsigned char>(b));
}
