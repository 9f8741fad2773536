// Key words: decoding what a terminal sends, parsing key scripts, the code page 437 glyphs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/term/term_inner.h"

namespace {

// Bytes as a terminal delivers them: each chunk arrives at once, with a pause longer than
// any escape delay between chunks.
struct chunked_bytes {
    std::vector<std::string> chunks;
    std::size_t chunk = 0, pos = 0;

    int read(int timeout_ms) {
        while (chunk < chunks.size() && pos == chunks[chunk].size()) {
            if (timeout_ms >= 0) return -1;  // the pause: nothing more comes in time
            ++chunk;
            pos = 0;
        }
        if (chunk == chunks.size()) return -1;
        return static_cast<unsigned char>(chunks[chunk][pos++]);
    }
    bool done() const {
        for (std::size_t c = chunk; c < chunks.size(); ++c)
            if ((c == chunk ? pos : 0) < chunks[c].size()) return false;
        return true;
    }
};

std::vector<std::uint16_t> decode_all(std::vector<std::string> chunks) {
    chunked_bytes bytes{std::move(chunks)};
    key_decoder d;
    d.read = [&](int t) { return bytes.read(t); };
    std::vector<std::uint16_t> words;
    while (!bytes.done() || decoder_has_pending(d))
        if (auto k = decode_key(d)) words.push_back(*k);
    return words;
}

struct decode_case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::uint16_t> words;
};

const std::vector<decode_case> decode_cases = {
    {"arrows", {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}, {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"arrows in application mode", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"home and end, every form", {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"ins del pgup pgdn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {0x5200, 0x5300, 0x4900, 0x5100}},
    {"F1..F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F1..F4 as CSI n ~", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F5..F12", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
    {"console F1..F5", {"\x1b[[A\x1b[[E"}, {0x3B00, 0x3F00}},
    {"modifiers are not told apart", {"\x1b[1;5A\x1b[3;2~\x1b[1;2P\x1bO2Q"}, {0x4800, 0x5300, 0x3B00, 0x3C00}},
    {"shift-tab", {"\x1b[Z"}, {0x0F00}},
    {"alt with letters and digits", {"\x1bx", "\x1bX", "\x1b" "1", "\x1b" "0", "\x1bo"},
     {0x2D00, 0x2D00, 0x7800, 0x8100, 0x1800}},
    {"a lone esc", {"\x1b"}, {0x011B}},
    {"esc, a pause, then a letter", {"\x1b", "x"}, {0x011B, 0x2D78}},
    {"esc twice", {"\x1b\x1b"}, {0x011B, 0x011B}},
    {"esc then a cursor key", {"\x1b\x1b[A"}, {0x011B, 0x4800}},
    {"esc then enter", {"\x1b\r"}, {0x011B, 0x1C0D}},
    {"alt-O and alt-[ cut off by a pause", {"\x1bO", "\x1b["}, {0x1800, 0x1A00}},
    {"keypad in application mode", {"\x1bOM\x1bOq\x1bOn\x1bOk\x1bOE"}, {0xE00D, 0x4F31, 0x532E, 0x4E2B, 0x4C00}},
    {"letters carry their scan codes", {"oO1 "}, {0x186F, 0x184F, 0x0231, 0x3920}},
    {"signs", {"!~.-=/"}, {0x0221, 0x297E, 0x342E, 0x0C2D, 0x0D3D, 0x352F}},
    {"enter, backspace, tab", {"\r\n\x7f\x08\t"}, {0x1C0D, 0x1C0D, 0x0E08, 0x0E08, 0x0F09}},
    {"ctrl letters", {"\x01\x1a\x03"}, {0x1E01, 0x2C1A, 0x2E03}},
    {"code page characters typed as Unicode", {"\xc3\xa9\xe2\x96\x91"}, {0x0082, 0x00B0}},
    {"a character outside the code page is dropped", {"\xe2\x82\xac" "a"}, {0x1E61}},
    {"stray and cut UTF-8 bytes are dropped", {"\x80" "a\xc3", "b"}, {0x1E61, 0x3062}},
    {"an unknown sequence is dropped whole", {"\x1b[99~a\x1b[200~b"}, {0x1E61, 0x3062}},
    {"a parameter too long for any key", {"\x1b[99999999999999999999~\x1b[00003~"}, {0x5300}},
    {"a sequence cut short by a pause", {"\x1b[1", "a"}, {0x1E61}},
};

TEST(TermKeys, DecodesTerminalBytes) {
    for (const auto& c : decode_cases)
        EXPECT_EQ(decode_all(c.chunks), c.words) << c.what;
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
    std::set<char> seen;
    for (const auto& [chars, scan] : rows)
        for (char c : chars) {
            seen.insert(c);
            EXPECT_EQ(us_key_word(static_cast<unsigned char>(c)), key_word(scan, static_cast<std::uint8_t>(c)))
                << "'" << c << "'";
        }
    EXPECT_EQ(seen.size(), 95u);  // every character from the blank to the tilde
}

struct script_case {
    const char* text;
    std::vector<script_token> tokens;
};

script_token k(std::uint16_t w) { return {false, false, w}; }
script_token busy(std::uint16_t w) { return {true, false, w}; }
const script_token dump{false, true, 0};
const script_token busy_dump{true, true, 0};

const std::vector<script_case> script_cases = {
    {"Enter Esc Tab S-Tab BS Space", {k(0x1C0D), k(0x011B), k(0x0F09), k(0x0F00), k(0x0E08), k(0x3920)}},
    {"Up Down Left Right Home End PgUp PgDn Ins Del KP-Del KP-Enter",
     {k(0x4800), k(0x5000), k(0x4B00), k(0x4D00), k(0x4700), k(0x4F00), k(0x4900), k(0x5100),
      k(0x5200), k(0x5300), k(0x532E), k(0xE00D)}},
    {"F1 F2 F9 F10 F11 F12", {k(0x3B00), k(0x3C00), k(0x4300), k(0x4400), k(0x8500), k(0x8600)}},
    {"A-x A-X A-1 A-0 A-o C-a C-Z", {k(0x2D00), k(0x2D00), k(0x7800), k(0x8100), k(0x1800), k(0x1E01), k(0x2C1A)}},
    {"0x1234 0xe00d 0X1", {k(0x1234), k(0xE00D), k(0x0001)}},
    {"y Y 7 o", {k(0x1579), k(0x1559), k(0x0837), k(0x186F)}},
    {"\"a #b\"", {k(0x1E61), k(0x3920), k(0x0423), k(0x3062)}},
    {"\"146.5\"\"\"", {k(0x0231), k(0x0534), k(0x0736), k(0x342E), k(0x0635)}},
    {"{dump} !{dump} !Esc !\"ab\" Esc", {dump, busy_dump, busy(0x011B), busy(0x1E61), busy(0x3062), k(0x011B)}},
    {"Enter # Esc {dump}\n\tTab#comment\r\nEnd", {k(0x1C0D), k(0x0F09), k(0x4F00)}},
    {"", {}},
    {"  # nothing but a comment\n\n", {}},
};

TEST(TermKeys, ParsesKeyScripts) {
    for (const auto& c : script_cases) {
        const parsed_script p = parse_key_script(c.text);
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
    };
    for (const auto& [text, message] : bad) {
        const parsed_script p = parse_key_script(text);
        EXPECT_NE(p.error.find(message), std::string::npos) << text << " -> " << p.error;
        EXPECT_TRUE(p.tokens.empty()) << text;
    }
}

TEST(TermKeys, CodePage437Glyphs) {
    const std::vector<std::pair<std::uint8_t, char32_t>> glyphs = {
        {0x00, U' '}, {0x01, U'☺'}, {0x09, U'○'}, {0x11, U'◄'}, {0x1F, U'▼'}, {0x20, U' '},
        {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},
        {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xD9, U'┘'}, {0xDB, U'█'}, {0xE1, U'ß'},
        {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& [ch, glyph] : glyphs) EXPECT_EQ(cp437_to_unicode(ch), glyph) << int(ch);
    EXPECT_EQ(cp437_to_utf8(0xB3), "\xe2\x94\x82");
    EXPECT_EQ(cp437_to_utf8(0x11), "\xe2\x97\x84");
    EXPECT_EQ(cp437_to_utf8('x'), "x");

    // Every character from 0x01 on has a glyph of its own, and typed glyphs map back.
    std::set<char32_t> distinct;
    for (int c = 1; c < 256; ++c) {
        distinct.insert(cp437_to_unicode(static_cast<std::uint8_t>(c)));
        if (c < 0x20) continue;
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(c))), c) << c;
    }
    EXPECT_EQ(distinct.size(), 255u);
    EXPECT_EQ(unicode_to_cp437(U'☺'), std::nullopt);  // typed text never means a control code
}

}  // namespace
