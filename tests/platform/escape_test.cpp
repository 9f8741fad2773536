// Control characters written out for messages: nothing a file holds reaches the terminal as
// a command, and text in any script stays readable.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/escape.h"

namespace {

TEST(EscapeControls, WritesOutEveryControlAndKeepsWhatPrints) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"146.52 MHz, \"Town\"", "146.52 MHz, \"Town\""},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"C:\\plans", "C:\\\\plans"},
        // C1 controls as UTF-8: CSI and OSC of 8-bit terminals
        {"\xC2\x9B" "31m \xC2\x9D", "\\xc2\\x9b31m \\xc2\\x9d"},
        // well-formed UTF-8 of two, three and four bytes, and the no-break space after C1
        {"caf\xC3\xA9 \xE2\x94\x82 \xF0\x9F\x93\xBB \xC2\xA0", "caf\xC3\xA9 \xE2\x94\x82 \xF0\x9F\x93\xBB \xC2\xA0"},
        // not UTF-8: Latin-1, a lone continuation byte, a sequence cut short, an overlong
        // form, a surrogate, and beyond U+10FFFF
        {"caf\xE9", "caf\\xe9"},
        {"\x80x", "\\x80x"},
        {"\xE2\x94", "\\xe2\\x94"},
        {"\xC0\xAF", "\\xc0\\xaf"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(escape_controls(c.text), c.shown);
    }
}

// Whatever the bytes, the result holds no byte below 0x20 and no DEL.
TEST(EscapeControls, LeavesNoControlByteInAnyInput) {
    std::string every_byte;
    for (int b = 0; b < 256; ++b) {
        every_byte += static_cast<char>(b);
        every_byte += static_cast<char>(255 - b);
    }
    for (const char c : escape_controls(every_byte)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
    }
}

}  // namespace
