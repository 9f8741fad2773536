// BIOS keyboard words of a US keyboard: the scan code in the high byte, the character code in
// the low byte, as the BIOS keyboard read of an enhanced keyboard returns them.
//
// The one place that names key words: the terminal's decoder, the screen kit and every module
// of the program take their keys from here. The layout follows the keyboard reference sheet:
// the typing keys (scan codes by character), then the named keys by keyboard area, with the
// word each returns unshifted and, where the program tells them apart, with Shift or Alt.
#pragma once

#include <array>
#include <cstdint>

constexpr std::uint16_t key_word(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}
constexpr std::uint8_t scan_of(std::uint16_t key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr std::uint8_t char_of(std::uint16_t key) { return static_cast<std::uint8_t>(key & 0xFF); }

// ---- typing keys: the scan code of each ASCII character (0: no key types it) ------------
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

// The word of a character typed on the US keyboard; 0 for one no key types.
constexpr std::uint16_t typed_key(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < us_scan.size() && us_scan[u] != 0 ? key_word(us_scan[u], u) : 0;
}
// A character with no key of its own (typed as Alt + keypad digits): scan code 0.
constexpr std::uint16_t char_only_key(char c) { return key_word(0, static_cast<std::uint8_t>(c)); }

// ---- Alt with a letter or a top-row digit: scan code, character 0 -----------------------
// Letters keep their scan code; Alt-1 .. Alt-9 are 0x78 .. 0x80 and Alt-0 is 0x81.
constexpr std::uint8_t alt_digit_one_scan = 0x78;
constexpr std::uint8_t alt_digit_zero_scan = 0x81;

// The Alt word of a letter (either case) or digit; 0 for any other character.
constexpr std::uint16_t alt_key(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return key_word(us_scan[static_cast<unsigned char>(c)], 0);
    if (c == '0') return key_word(alt_digit_zero_scan, 0);
    if (c >= '1' && c <= '9') return key_word(static_cast<std::uint8_t>(alt_digit_one_scan + c - '1'), 0);
    return 0;
}
// The Ctrl word of a letter (either case); 0 for any other character.
constexpr std::uint16_t ctrl_key(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    return key_word(us_scan[static_cast<unsigned char>(c)], static_cast<std::uint8_t>(c - 'A' + 1));
}

// ---- named keys of the main block ---------------------------------------------------------
//                                         normal     Shift
constexpr std::uint16_t key_esc        = 0x011B;
constexpr std::uint16_t key_backspace  = 0x0E08;
constexpr std::uint16_t key_tab        = 0x0F09;  constexpr std::uint16_t key_shift_tab = 0x0F00;
constexpr std::uint16_t key_enter      = 0x1C0D;
constexpr std::uint16_t key_space      = 0x3920;

// ---- function keys ------------------------------------------------------------------------
constexpr std::uint16_t key_f1  = 0x3B00;
constexpr std::uint16_t key_f2  = 0x3C00;
constexpr std::uint16_t key_f3  = 0x3D00;
constexpr std::uint16_t key_f4  = 0x3E00;
constexpr std::uint16_t key_f5  = 0x3F00;
constexpr std::uint16_t key_f6  = 0x4000;
constexpr std::uint16_t key_f7  = 0x4100;
constexpr std::uint16_t key_f8  = 0x4200;
constexpr std::uint16_t key_f9  = 0x4300;
constexpr std::uint16_t key_f10 = 0x4400;
constexpr std::uint16_t key_f11 = 0x8500;
constexpr std::uint16_t key_f12 = 0x8600;

// ---- numeric keypad, NumLock off -------------------------------------------------------------
// The separate cursor block of an enhanced keyboard sends the same scan codes with 0xE0 as
// the character code (cursor_block_key); key tables accept both where both act.
//                                         NumLock off           NumLock on
constexpr std::uint16_t key_home       = 0x4700;  constexpr std::uint16_t key_pad_7 = 0x4737;
constexpr std::uint16_t key_up         = 0x4800;  constexpr std::uint16_t key_pad_8 = 0x4838;
constexpr std::uint16_t key_pgup       = 0x4900;  constexpr std::uint16_t key_pad_9 = 0x4939;
constexpr std::uint16_t key_left       = 0x4B00;  constexpr std::uint16_t key_pad_4 = 0x4B34;
constexpr std::uint16_t key_pad_centre = 0x4C00;  constexpr std::uint16_t key_pad_5 = 0x4C35;
constexpr std::uint16_t key_right      = 0x4D00;  constexpr std::uint16_t key_pad_6 = 0x4D36;
constexpr std::uint16_t key_end        = 0x4F00;  constexpr std::uint16_t key_pad_1 = 0x4F31;
constexpr std::uint16_t key_down       = 0x5000;  constexpr std::uint16_t key_pad_2 = 0x5032;
constexpr std::uint16_t key_pgdn       = 0x5100;  constexpr std::uint16_t key_pad_3 = 0x5133;
constexpr std::uint16_t key_ins        = 0x5200;  constexpr std::uint16_t key_pad_0 = 0x5230;
constexpr std::uint16_t key_del        = 0x5300;  constexpr std::uint16_t key_pad_del = 0x532E;
// The keypad's own keys, the same with NumLock on or off.
constexpr std::uint16_t key_pad_star   = 0x372A;
constexpr std::uint16_t key_pad_minus  = 0x4A2D;
constexpr std::uint16_t key_pad_plus   = 0x4E2B;
constexpr std::uint16_t key_pad_slash  = 0xE02F;
constexpr std::uint16_t key_pad_enter  = 0xE00D;

// ---- the separate cursor block ----------------------------------------------------------------
constexpr std::uint8_t cursor_block_code = 0xE0;

// The word a keypad cursor key sends from the separate cursor block (Up: 0x48E0).
constexpr std::uint16_t cursor_block_key(std::uint16_t keypad_key) {
    return key_word(scan_of(keypad_key), cursor_block_code);
}
// True for the keypad key itself and for its twin in the cursor block.
constexpr bool is_key(std::uint16_t key, std::uint16_t keypad_key) {
    return key == keypad_key || key == cursor_block_key(keypad_key);
}
constexpr bool is_up(std::uint16_t key) { return is_key(key, key_up); }
constexpr bool is_down(std::uint16_t key) { return is_key(key, key_down); }
constexpr bool is_left(std::uint16_t key) { return is_key(key, key_left); }
constexpr bool is_right(std::uint16_t key) { return is_key(key, key_right); }
constexpr bool is_arrow(std::uint16_t key) {
    return is_up(key) || is_down(key) || is_left(key) || is_right(key);
}

// ---- the mouse ----------------------------------------------------------------------------
// No key of the keyboard has scan code 0xFF: the word a back end delivers for a mouse event,
// whose kind and cell term_mouse_event() then tells (platform/term/term.h).
constexpr std::uint16_t key_mouse = 0xFF00;
