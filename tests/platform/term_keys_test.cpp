// Key words: decoding what a terminal sends, parsing key scripts, the code page 437 glyphs.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/term/keys.h"
#include "platform/term/term_inner.h"

namespace {

// Bytes as a terminal delivers them: each chunk arrives at once, with a pause longer than
// any escape delay between chunks.
struct chunked_bytes {
    // An empty chunk holds no byte, but it still counts as one more pause for reads with a
    // timeout.
    std::vector<std::string> chunks;
    // The next byte is chunks[chunk][pos]. After the last byte of a chunk, pos stays at the
    // chunk's end, and that resting place is how a pause is told from more input.
    std::size_t chunk = 0, pos = 0;

    // Gives the next byte, or -1 when none comes. A timeout of 0 or more cannot cross a chunk's
    // end, while a negative one waits the pause out. With chunks "\x1b" and "x", a timed read
    // after the escape gives -1 however often it is repeated, and a read with -1 then gives 'x'.
    int read(int timeout_ms) {
        // A loop and not a single test, so that a waiting read also steps over empty chunks
        // instead of indexing past their end.
        while (chunk < chunks.size() && pos == chunks[chunk].size()) {
            if (timeout_ms >= 0) return -1;  // the pause: nothing more comes in time
            ++chunk;
            pos = 0;
        }
        // Past the last chunk even a waiting read gives -1, where a real terminal would block.
        if (chunk == chunks.size()) return -1;
        // The cast keeps bytes from 0x80 up positive. Through a signed char, 0xFF would come out
        // as -1 and look like a pause.
        return static_cast<unsigned char>(chunks[chunk][pos++]);
    }
    // True once no byte is left. The current chunk counts from pos and later ones from their
    // start, so trailing empty chunks do not keep a decoding loop alive.
    bool done() const {
        for (std::size_t c = chunk; c < chunks.size(); ++c)
            if ((c == chunk ? pos : 0) < chunks[c].size()) return false;
        return true;
    }
};

// Runs one decoder over all the chunks and collects the key words in order. The decoder is kept
// for the whole input, since it may carry state from one call to the next.
std::vector<std::uint16_t> decode_all(std::vector<std::string> chunks) {
    chunked_bytes bytes{std::move(chunks)};
    key_decoder d;
    // The reader holds bytes by reference, so its position is shared with the done() test of the
    // loop below.
    d.read = [&](int t) { return bytes.read(t); };
    std::vector<std::uint16_t> words;
    // Used-up input is not enough to stop: the decoder can still hold something it has read but
    // not yet given out. A call without a key, as for a dropped sequence, adds no word and the
    // loop goes on.
    while (!bytes.done() || decoder_has_pending(d))
        if (auto k = decode_key(d)) words.push_back(*k);
    return words;
}

// One input and the words it must give. How the bytes are split into chunks is part of the case:
// "\x1bx" in one chunk is Alt-X, while "\x1b" and "x" in two are Esc and then the letter.
struct decode_case {
    const char* what;
    std::vector<std::string> chunks;
    // Input that is dropped has no entry here, so a case proves both that it gives no word and
    // that decoding picks up again behind it.
    std::vector<std::uint16_t> words;
};

// Some literals are split, as in "\x1b" "1", because a hex escape takes in every hex digit that
// follows: "\x1b1" would be read as one escape, not as two characters.
const std::vector<decode_case> decode_cases = {
    {"arrows", {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}, {key_up, key_down, key_right, key_left}},
    {"arrows in application mode", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {key_up, key_down, key_right, key_left}},
    {"home and end, every form", {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {key_home, key_end, key_home, key_end, key_home, key_end, key_home, key_end}},
    {"ins del pgup pgdn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {key_ins, key_del, key_pgup, key_pgdn}},
    {"F1..F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {key_f1, key_f2, key_f3, key_f4}},
    {"F1..F4 as CSI n ~", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {key_f1, key_f2, key_f3, key_f4}},
    {"F5..F12", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     {key_f5, key_f6, key_f7, key_f8, key_f9, key_f10, key_f11, key_f12}},
    {"console F1..F5", {"\x1b[[A\x1b[[E"}, {key_f1, key_f5}},
    {"modifiers are not told apart", {"\x1b[1;5A\x1b[3;2~\x1b[1;2P\x1bO2Q"}, {key_up, key_del, key_f1, key_f2}},
    {"shift-tab", {"\x1b[Z"}, {key_shift_tab}},
    {"alt with letters and digits", {"\x1bx", "\x1bX", "\x1b" "1", "\x1b" "0", "\x1bo"},
     {alt_key('X'), alt_key('X'), alt_key('1'), alt_key('0'), alt_key('O')}},
    {"a lone esc", {"\x1b"}, {key_esc}},
    {"esc, a pause, then a letter", {"\x1b", "x"}, {key_esc, typed_key('x')}},
    {"esc twice", {"\x1b\x1b"}, {key_esc, key_esc}},
    {"esc then a cursor key", {"\x1b\x1b[A"}, {key_esc, key_up}},
    {"esc then enter", {"\x1b\r"}, {key_esc, key_enter}},
    {"alt-O and alt-[ cut off by a pause", {"\x1bO", "\x1b["}, {alt_key('O'), key_word(0x1A, 0)}},
    {"keypad in application mode", {"\x1bOM\x1bOq\x1bOn\x1bOk\x1bOE"}, {key_pad_enter, key_pad_1, key_pad_del, key_pad_plus, key_pad_centre}},
    {"letters carry their scan codes", {"oO1 "}, {typed_key('o'), typed_key('O'), typed_key('1'), key_space}},
    {"signs", {"!~.-=/"}, {typed_key('!'), typed_key('~'), typed_key('.'), typed_key('-'), typed_key('='), typed_key('/')}},
    {"enter, backspace, tab", {"\r\n\x7f\x08\t"}, {key_enter, key_enter, key_backspace, key_backspace, key_tab}},
    {"ctrl letters", {"\x01\x1a\x03"}, {ctrl_key('a'), ctrl_key('z'), ctrl_key('c')}},
    {"code page characters typed as Unicode", {"\xc3\xa9\xe2\x96\x91"}, {char_only_key('\x82'), char_only_key('\xB0')}},
    {"a character outside the code page is dropped", {"\xe2\x82\xac" "a"}, {typed_key('a')}},
    {"stray and cut UTF-8 bytes are dropped", {"\x80" "a\xc3", "b"}, {typed_key('a'), typed_key('b')}},
    {"an unknown sequence is dropped whole", {"\x1b[99~a\x1b[200~b"}, {typed_key('a'), typed_key('b')}},
    {"a parameter too long for any key", {"\x1b[99999999999999999999~\x1b[00003~"}, {key_del}},
    {"a sequence cut short by a pause", {"\x1b[1", "a"}, {typed_key('a')}},
};

TEST(TermKeys, DecodesTerminalBytes) {
    for (const auto& c : decode_cases)
        EXPECT_EQ(decode_all(c.chunks), c.words) << c.what;
}

// What the decoder makes of a terminal's bytes, a mouse event as its kind and cell.
std::vector<std::string> decode_events(std::vector<std::string> chunks) {
    chunked_bytes bytes{std::move(chunks)};
    key_decoder d;
    // Only this call brings input to the decoder, so the chunk ends decide where a mouse report is
    // cut short.
    d.read = [&](int t) { return bytes.read(t); };
    std::vector<std::string> events;
    // Indexed by the numeric value of the mouse kind, so the names must stay in the order of that
    // enumeration.
    constexpr std::array<const char*, 5> kinds = {"none", "press", "double", "up", "down"};
    while (!bytes.done() || decoder_has_pending(d)) {
        const auto k = decode_key(d);
        // Releases, drags and malformed reports end here without an event, which is why their
        // cases expect fewer entries or none.
        if (!k) continue;
        char text[32];
        // The word key_mouse says only that a mouse event came. Its kind and cell lie in the
        // decoder and are read here before the next decode_key call can replace them.
        if (*k == key_mouse)
            std::snprintf(text, sizeof text, "%s %d,%d", kinds[static_cast<std::size_t>(d.mouse.kind)],
                          d.mouse.row, d.mouse.col);
        else
            std::snprintf(text, sizeof text, "%04X", *k);
        events.push_back(text);
    }
    return events;
}

// The older form's byte of a value: 32 more.
std::string x10(int b, int x, int y) {
    // The column comes before the row and both count from 1: x10(0, 10, 5) ends in the bytes 32,
    // 42, 37 and is expected as "press 4,9", row first and from 0. A byte holds at most 255, so
    // 223 is the largest coordinate this form can carry.
    return {'\x1b', '[', 'M', static_cast<char>(b + 32), static_cast<char>(x + 32),
            static_cast<char>(y + 32)};
}

TEST(TermKeys, DecodesMouseReportsOfBothForms) {
    // In the SGR form the numbers are button, column and row, with a final M for a press and m for
    // a release. Keys placed behind a report show where it ends: in "\x1b[<0;1;1xb" the x closes
    // the malformed report and only b comes through, as 3062.
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> events;
    } cases[] = {
        {"SGR: a press of the left button, cells from 0", {"\x1b[<0;10;5M"}, {"press 4,9"}},
        {"SGR: its release is none", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, {"press 4,9"}},
        {"SGR: the wheel", {"\x1b[<64;1;1M\x1b[<65;80;25M"}, {"up 0,0", "down 24,79"}},
        {"SGR: the middle and right buttons are none", {"\x1b[<1;2;2M\x1b[<2;2;2M"}, {}},
        {"SGR: drags and moves are none", {"\x1b[<32;3;3M\x1b[<35;4;4M\x1b[<66;5;5M"}, {}},
        {"SGR: the modifiers are not told apart", {"\x1b[<16;2;3M\x1b[<4;2;3M"}, {"press 2,1", "press 2,1"}},
        {"SGR: a cell beyond 223", {"\x1b[<0;300;100M"}, {"press 99,299"}},
        {"SGR: a key right behind it", {"\x1b[<0;1;1Ma"}, {"press 0,0", "1E61"}},
        {"SGR: malformed reports are dropped",
         {"\x1b[<0;10M\x1b[<;1;1M\x1b[<0;0;1M\x1b[<0;1;1;1M\x1b[<0;1;1xb"}, {"3062"}},
        {"SGR: cut short by a pause", {"\x1b[<0;1", "c"}, {"2E63"}},
        {"older: a press", {x10(0, 10, 5)}, {"press 4,9"}},
        {"older: a release is none", {x10(0, 10, 5) + x10(3, 10, 5)}, {"press 4,9"}},
        {"older: the wheel", {x10(64, 1, 1) + x10(65, 2, 2)}, {"up 0,0", "down 1,1"}},
        {"older: a drag is none", {x10(32, 1, 1)}, {}},
        {"older: a cell beyond 95, in one byte", {x10(0, 200, 30)}, {"press 29,199"}},
        {"older: cut short by a pause", {"\x1b[M ", "d"}, {"2064"}},
    };
    // The label is printed on failure, as many of the inputs hold unprintable bytes.
    for (const auto& c : cases) EXPECT_EQ(decode_events(c.chunks), c.events) << c.what;
}

TEST(TermKeys, EveryPrintableAsciiCharacterHasItsUsScanCode) {
    // The scan codes of the US layout, row by row.
    const std::vector<std::pair<std::string, std::uint8_t>> rows = {
        {"1!", 0x02}, {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06}, {"6^", 0x07},
        {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D},
        {"qQ", 0x10}, {"wW", 0x11}, {"eE", 0x12}, {"rR", 0x13}, {"tT", 0x14}, {"yY", 0x15},
        {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18}, {"pP", 0x19}, {"[{", 0x1A}, {"]}", 0x1B},
        {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21}, {"gG", 0x22}, {"hH", 0x23},
        {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29},
        {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
        {"nN", 0x31}, {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}, {" ", 0x39},
    };
    // A set, so that a character listed twice counts once and cannot hide a missing one.
    std::set<char> seen;
    for (const auto& [chars, scan] : rows)
        for (char c : chars) {
            seen.insert(c);
            // Both characters of a key share its scan code and differ in the low byte: q is 0x1071
            // and Q is 0x1051.
            EXPECT_EQ(us_key_word(static_cast<unsigned char>(c)), key_word(scan, static_cast<std::uint8_t>(c)))
                << "'" << c << "'";
        }
    // The rows hold 47 keys of two characters and the blank, 2 * 47 + 1 = 95.
    EXPECT_EQ(seen.size(), 95u);  // every character from the blank to the tilde
}

TEST(TermKeys, NamedKeysAreTheKeyboardReferenceWords) {
    // Scan code and character code of every named key, as the keyboard reference lists them.
    struct named { std::uint16_t word; std::uint8_t scan, ch; const char* what; };
    // Several keys share a scan code and are told apart by the character code alone: Home is
    // 0x4700 and keypad 7 is 0x4737. The scan codes do not run on evenly either: F10 is 0x44 but
    // F11 is 0x85, and Alt-0 at 0x81 follows Alt-9.
    const named keys[] = {
        {key_esc, 0x01, 0x1B, "Esc"},          {key_backspace, 0x0E, 0x08, "BS"},
        {key_tab, 0x0F, 0x09, "Tab"},          {key_shift_tab, 0x0F, 0x00, "Shift-Tab"},
        {key_enter, 0x1C, 0x0D, "Enter"},      {key_space, 0x39, 0x20, "Space"},
        {key_f1, 0x3B, 0, "F1"},   {key_f2, 0x3C, 0, "F2"},   {key_f3, 0x3D, 0, "F3"},
        {key_f4, 0x3E, 0, "F4"},   {key_f5, 0x3F, 0, "F5"},   {key_f6, 0x40, 0, "F6"},
        {key_f7, 0x41, 0, "F7"},   {key_f8, 0x42, 0, "F8"},   {key_f9, 0x43, 0, "F9"},
        {key_f10, 0x44, 0, "F10"}, {key_f11, 0x85, 0, "F11"}, {key_f12, 0x86, 0, "F12"},
        {key_home, 0x47, 0, "Home"}, {key_up, 0x48, 0, "Up"},       {key_pgup, 0x49, 0, "PgUp"},
        {key_left, 0x4B, 0, "Left"}, {key_pad_centre, 0x4C, 0, "keypad 5"},
        {key_right, 0x4D, 0, "Right"}, {key_end, 0x4F, 0, "End"},   {key_down, 0x50, 0, "Down"},
        {key_pgdn, 0x51, 0, "PgDn"}, {key_ins, 0x52, 0, "Ins"},     {key_del, 0x53, 0, "Del"},
        {key_pad_7, 0x47, '7', "keypad 7"}, {key_pad_8, 0x48, '8', "keypad 8"},
        {key_pad_9, 0x49, '9', "keypad 9"}, {key_pad_4, 0x4B, '4', "keypad 4"},
        {key_pad_5, 0x4C, '5', "keypad 5 NumLock"}, {key_pad_6, 0x4D, '6', "keypad 6"},
        {key_pad_1, 0x4F, '1', "keypad 1"}, {key_pad_2, 0x50, '2', "keypad 2"},
        {key_pad_3, 0x51, '3', "keypad 3"}, {key_pad_0, 0x52, '0', "keypad 0"},
        {key_pad_del, 0x53, '.', "keypad ."}, {key_pad_star, 0x37, '*', "keypad *"},
        {key_pad_minus, 0x4A, '-', "keypad -"}, {key_pad_plus, 0x4E, '+', "keypad +"},
        {key_pad_slash, 0xE0, '/', "keypad /"}, {key_pad_enter, 0xE0, 0x0D, "keypad Enter"},
        {cursor_block_key(key_up), 0x48, 0xE0, "cursor block Up"},
        {alt_key('x'), 0x2D, 0, "Alt-X"}, {alt_key('Q'), 0x10, 0, "Alt-Q"},
        {alt_key('M'), 0x32, 0, "Alt-M"}, {alt_key('1'), 0x78, 0, "Alt-1"},
        {alt_key('9'), 0x80, 0, "Alt-9"}, {alt_key('0'), 0x81, 0, "Alt-0"},
        {ctrl_key('a'), 0x1E, 0x01, "Ctrl-A"}, {ctrl_key('Z'), 0x2C, 0x1A, "Ctrl-Z"},
    };
    for (const auto& k : keys) EXPECT_EQ(k.word, key_word(k.scan, k.ch)) << k.what;
    // 0 means that there is no such key word, so a caller has to test for it before using the
    // result.
    EXPECT_EQ(alt_key('-'), 0);
    EXPECT_EQ(ctrl_key('1'), 0);
    // A cursor block key has 0xE0 as its character code, yet must match the plain key: 0x4BE0
    // counts as Left just as 0x4B00 does.
    EXPECT_TRUE(is_key(cursor_block_key(key_left), key_left) && is_left(key_left));
    // Keypad 4 has the scan code of Left, but its character code '4' makes it a digit, so
    // comparing scan codes alone would be wrong. The check fails if either of the two calls gives
    // true.
    EXPECT_FALSE(is_key(key_pad_4, key_left) || is_arrow(key_home));
}

// One key script and the tokens it must parse into, in script order.
struct script_case {
    const char* text;
    std::vector<script_token> tokens;
};

// Builds the token of a plain key. The first flag stands for a leading !, the second for {dump}.
script_token k(std::uint16_t w) { return {false, false, w}; }
script_token busy(std::uint16_t w) { return {true, false, w}; }
// A dump token carries no key, so its word is 0.
const script_token dump{false, true, 0};
const script_token busy_dump{true, true, 0};
// A mouse token is a key token with the word key_mouse and the event beside it; row and column
// count from 0, as in the script text.
script_token mouse(mouse_kind kind, int row, int col, bool busy = false) {
    return {busy, false, key_mouse, {kind, row, col}};
}

// A ! before quoted text marks every key of it, so !"ab" gives two marked tokens. A # opens a
// comment except inside quotes, an empty pair of quotes gives no token, and the 040 in a cell is
// decimal 40, not octal.
const std::vector<script_case> script_cases = {
    {"Enter Esc Tab S-Tab BS Space", {k(key_enter), k(key_esc), k(key_tab), k(key_shift_tab), k(key_backspace), k(key_space)}},
    {"Up Down Left Right Home End PgUp PgDn Ins Del KP-Del KP-Enter",
     {k(key_up), k(key_down), k(key_left), k(key_right), k(key_home), k(key_end), k(key_pgup), k(key_pgdn),
      k(key_ins), k(key_del), k(key_pad_del), k(key_pad_enter)}},
    {"F1 F2 F9 F10 F11 F12", {k(key_f1), k(key_f2), k(key_f9), k(key_f10), k(key_f11), k(key_f12)}},
    {"A-x A-X A-1 A-0 A-o C-a C-Z", {k(alt_key('X')), k(alt_key('X')), k(alt_key('1')), k(alt_key('0')), k(alt_key('O')), k(ctrl_key('a')), k(ctrl_key('z'))}},
    {"0x1234 0xe00d 0X1", {k(key_word(0x12, 0x34)), k(key_pad_enter), k(char_only_key('\x01'))}},
    {"y Y 7 o", {k(typed_key('y')), k(typed_key('Y')), k(typed_key('7')), k(typed_key('o'))}},
    {"\"a #b\"", {k(typed_key('a')), k(key_space), k(typed_key('#')), k(typed_key('b'))}},
    {"\"146.5\"\"\"", {k(typed_key('1')), k(typed_key('4')), k(typed_key('6')), k(typed_key('.')), k(typed_key('5'))}},
    {"{dump} !{dump} !Esc !\"ab\" Esc", {dump, busy_dump, busy(key_esc), busy(typed_key('a')), busy(typed_key('b')), k(key_esc)}},
    {"Enter # Esc {dump}\n\tTab#comment\r\nEnd", {k(key_enter), k(key_tab), k(key_end)}},
    {"Click(3,10) DoubleClick(24,79) !WheelUp(0,0) WheelDown(12,040)",
     {mouse(mouse_kind::press, 3, 10), mouse(mouse_kind::double_click, 24, 79),
      mouse(mouse_kind::wheel_up, 0, 0, true), mouse(mouse_kind::wheel_down, 12, 40)}},
    {"", {}},
    {"  # nothing but a comment\n\n", {}},
};

TEST(TermKeys, ParsesKeyScripts) {
    for (const auto& c : script_cases) {
        const parsed_script p = parse_key_script(c.text);
        // An empty error is the sign of success; a script without tokens is valid too, so the
        // token list alone could not tell.
        EXPECT_EQ(p.error, "") << c.text;
        EXPECT_TRUE(p.tokens == c.tokens) << c.text;
    }
}

TEST(TermKeys, RefusesBadKeyScriptsByLineAndToken) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Enter\n\nFoo Esc", "line 3: unknown token \"Foo\""},
        {"enter", "line 1: unknown token \"enter\""},  // names are written as listed
        {"F13", "unknown token \"F13\""},
        {"A-%", "unknown token \"A-%\""},
        {"C-1", "unknown token \"C-1\""},
        {"0x12345", "unknown token \"0x12345\""},
        {"0xfg", "unknown token \"0xfg\""},
        {"!", "unknown token \"!\""},
        {"{dump", "unknown token \"{dump\""},
        {".", "unknown token \".\""},
        {"Esc \"abc", "line 1: text without its closing quote"},
        {"\"a\nb\"", "line 1: text without its closing quote"},
        {"\"\xc3\xa9\"", "no key of the keyboard types \"\\xC3\""},
        {"Click(25,0)", "line 1: a cell off the 80 x 25 screen: \"Click(25,0)\""},
        {"WheelUp(0,80)", "a cell off the 80 x 25 screen"},
        {"Click(3)", "unknown token \"Click(3)\""},
        {"Click(3,4", "unknown token \"Click(3,4\""},
        {"Click(-1,4)", "unknown token"},
        {"Click(1,2,3)", "unknown token"},
        {"Tap(1,2)", "unknown token \"Tap(1,2)\""},
        {"Click( 1,2)", "unknown token \"Click(\""},
    };
    for (const auto& [text, message] : bad) {
        const parsed_script p = parse_key_script(text);
        EXPECT_NE(p.error.find(message), std::string::npos) << text << " -> " << p.error;
        // A bad script gives no tokens at all, not even the valid ones before the error, such as
        // the Enter in the first case.
        EXPECT_TRUE(p.tokens.empty()) << text;
    }
}

TEST(TermKeys, CodePage437Glyphs) {
    // The codes below 0x20 and 0x7F are looked up as their screen glyphs, not as control
    // characters. 0x00 shows as a plain blank, while 0xFF is the no-break space.
    const std::vector<std::pair<std::uint8_t, char32_t>> glyphs = {
        {0x00, U' '}, {0x01, U'☺'}, {0x09, U'○'}, {0x11, U'◄'}, {0x1F, U'▼'}, {0x20, U' '},
        {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},
        {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xD9, U'┘'}, {0xDB, U'█'}, {0xE1, U'ß'},
        {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    // The cast prints the code as a number; a std::uint8_t would be streamed as a character.
    for (const auto& [ch, glyph] : glyphs) EXPECT_EQ(cp437_to_unicode(ch), glyph) << int(ch);
    // U+2502 needs three bytes in UTF-8, whereas the ASCII character below stays a single one.
    EXPECT_EQ(cp437_to_utf8(0xB3), "\xe2\x94\x82");
    EXPECT_EQ(cp437_to_utf8(0x11), "\xe2\x97\x84");
    EXPECT_EQ(cp437_to_utf8('x'), "x");

    // Every character from 0x01 on has a glyph of its own, and typed glyphs map back.
    std::set<char32_t> distinct;
    // Starts at 1 because 0x00 shares its blank with 0x20 and would spoil the count of distinct
    // glyphs. The counter is an int, as a std::uint8_t would wrap to 0 before reaching 256.
    for (int c = 1; c < 256; ++c) {
        distinct.insert(cp437_to_unicode(static_cast<std::uint8_t>(c)));
        // Codes below 0x20 have a glyph but no way back, so only the rest make the round trip.
        if (c < 0x20) continue;
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(c))), c) << c;
    }
    // The codes 1 to 255, each with a different glyph. This holds only because 0xFF is U+00A0 and
    // not the blank of 0x20.
    EXPECT_EQ(distinct.size(), 255u);
    // U+263A is the glyph of 0x01. If it mapped back, typing it would give the same character code
    // as Ctrl-A.
    EXPECT_EQ(unicode_to_cp437(U'☺'), std::nullopt);  // typed text never means a control code
}

}  // namespace
