// Drawing primitives, seen through the scripted terminal's screen dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kit/kit.h"
#include "tests/support/kit_child.h"

using kit_testing::attrs;
using kit_testing::run_kit;

namespace {

// shown is text with its bars taken out, and attributes holds one digit for each character of
// shown. The two must be equally long, because the same cell count is used to read both back from
// the screen.
struct text_case {
    const char* text;
    const char* shown;
    const char* attributes;  // per shown cell: 1 first attribute (0x17), 2 second (0x4E)
};

// Gives the expected attributes in the form attrs() returns, two hex digits per cell: "2111"
// becomes "4E171717". Any digit other than '1' counts as the second attribute.
std::string expand(const char* pattern) {
    std::string out;
    for (const char* p = pattern; *p; ++p) out += *p == '1' ? "17" : "4E";
    return out;
}

}  // namespace

// Each bar toggles between the two attributes and takes up no cell. In "||x" the two bars cancel
// out, so x has the first attribute; in "end|" the last bar switches with nothing left to draw.
TEST(KitDraw, PutTextSwitchesAttributeAtEveryBarAndHidesIt) {
    const text_case cases[] = {
        {"plain", "plain", "11111"},
        {"|F|ile", "File", "2111"},
        {"a|bc|d|e", "abcde", "12212"},
        {"||x", "x", "1"},
        {"end|", "end", "111"},
    };
    for (const auto& c : cases) {
        // The script is empty because drawing reads no keys. No dump is asked for either: run_kit
        // takes one when the body ends, and last() returns it.
        auto r = run_kit("", [&](std::string&) {
            clear_screen();
            put_text(3, 10, c.text, 0x17, 0x4E);
        });
        ASSERT_EQ(r.status, 0) << r.err;
        int n = text_length(c.text);
        EXPECT_EQ(r.last().at(3, 10, n), c.shown) << c.text;
        EXPECT_EQ(attrs(r.last(), 3, 10, n), expand(c.attributes)) << c.text;
        // Column 10 + n is the first cell after the shown text. It must still be as clear_screen
        // left it, which would fail if a bar were drawn or counted as a cell.
        EXPECT_EQ(r.last().at(3, 10 + n, 1), " ") << c.text;
        EXPECT_EQ(r.last().attr_at(3, 10 + n), 0x07) << c.text;
    }
}

// Column 76 of 80 leaves room for four characters, so "abcd" is shown and the rest dropped.
// Starting at column -3 loses "xyz" and puts V in column 0, and a row of -1 draws nothing, not
// even on row 0.
TEST(KitDraw, TextStopsAtTheRightEdgeWithoutWrapping) {
    auto r = run_kit("", [](std::string&) {
        clear_screen();
        put_text(4, 76, "abcdefgh", 0x70, 0x70);
        put_text(-1, 0, "off screen", 0x70, 0x70);
        put_text(5, -3, "xyzVISIBLE", 0x70, 0x70);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last().at(4, 76, 4), "abcd");
    EXPECT_EQ(r.last().row(5).substr(0, 7), "VISIBLE");
    EXPECT_EQ(r.last().at(5, 7, 3), "   ");
    EXPECT_EQ(r.last().row(0), std::string(80, ' '));
}

TEST(KitDraw, TextLengthCountsOnlyShownCharacters) {
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("||"), 0);
    // Two for OK and seven for <ENTER>, brackets included, make 9; the bars add nothing.
    EXPECT_EQ(text_length("OK|<ENTER>|"), 9);
    EXPECT_EQ(text_length(" |F1| Help  |Tab| Next Field"), 24);
}

// The start column is x plus half the spare width, rounded down: (20 - 6) / 2 = 7 gives column 17,
// and width 21 gives the same. Bars are left out of the length, so "|E|ERROR" counts as 6 and
// starts at (80 - 6) / 2 = 37. Text wider than the field starts at x and is cut.
TEST(KitDraw, CenterTextCentresTheShownTextAndCutsAtTheWidth) {
    struct centre_case {
        int x, width;
        const char* text;
        int expected_col;
        const char* shown;
    };
    const centre_case cases[] = {
        {10, 20, "STATUS", 17, "STATUS"},
        {10, 21, "STATUS", 17, "STATUS"},
        {0, 80, "|E|ERROR", 37, "EERROR"},
        {5, 4, "toolong", 5, "tool"},
    };
    for (const auto& c : cases) {
        auto r = run_kit("", [&](std::string&) {
            clear_screen();
            center_text(7, c.x, c.width, c.text, 0x70, 0x74);
        });
        ASSERT_EQ(r.status, 0) << r.err;
        std::string shown = c.shown;
        EXPECT_EQ(r.last().at(7, c.expected_col, static_cast<int>(shown.size())), shown) << c.text;
        // The blanks on both sides show that the text is neither longer than expected nor part of
        // a longer run.
        EXPECT_EQ(r.last().at(7, c.expected_col - 1, 1), " ") << c.text;
        EXPECT_EQ(r.last().at(7, c.expected_col + static_cast<int>(shown.size()), 1), " ")
            << c.text;
    }
}

// Style 3 mixes the other two: single lines at the top and left, double lines at the right and
// bottom. The arguments of put_box are row, column, height and width, so this box covers rows 2 to
// 4 and columns 3 to 6.
TEST(KitDraw, BoxStylesDrawTheirLines) {
    struct box_case {
        int style;
        const char* top;
        const char* middle;
        const char* bottom;
    };
    const box_case cases[] = {
        {1, "┌──┐", "│  │", "└──┘"},
        {2, "╔══╗", "║  ║", "╚══╝"},
        {3, "┌──╖", "│  ║", "╘══╝"},
    };
    for (const auto& c : cases) {
        auto r = run_kit("", [&](std::string&) {
            clear_screen();
            put_box(2, 3, 3, 4, c.style, 0x1F);
        });
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.last().at(2, 3, 4), c.top) << c.style;
        EXPECT_EQ(r.last().at(3, 3, 4), c.middle) << c.style;
        EXPECT_EQ(r.last().at(4, 3, 4), c.bottom) << c.style;
        EXPECT_EQ(attrs(r.last(), 2, 3, 4), "1F1F1F1F");
        EXPECT_EQ(attrs(r.last(), 3, 3, 4), "1F07071F") << "the inside is left alone";
    }
}

// The mode is a pair of bits: 1 writes the character, 2 the attribute and 3 both. The later calls
// draw over the x area in 0x1E, so whatever a mode leaves alone still shows as x or 1E.
TEST(KitDraw, PutAreaModesTouchCharactersAttributesOrBoth) {
    auto r = run_kit("", [](std::string&) {
        clear_screen();
        put_area(1, 0, 3, 80, 3, 'x', 0x1E);
        put_area(1, 2, 1, 3, 1, 'c', 0x4F);  // characters only
        put_area(2, 2, 1, 3, 2, 'a', 0x4F);  // attributes only
        put_area(3, 78, 5, 5, 3, 'z', 0x20);  // runs off the right edge
    });
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.last();
    EXPECT_EQ(d.at(1, 0, 6), "xxcccx");
    EXPECT_EQ(attrs(d, 1, 1, 5), "1E1E1E1E1E");
    EXPECT_EQ(d.at(2, 0, 6), "xxxxxx");
    EXPECT_EQ(attrs(d, 2, 1, 5), "1E4F4F4F1E");
    EXPECT_EQ(d.at(3, 76, 4), "xxzz");
    EXPECT_EQ(d.at(4, 78, 2), "zz");
    // A run wrapped from row 3 would land here, on a row the x area does not cover.
    EXPECT_EQ(d.at(4, 0, 1), " ");
}

TEST(KitDraw, SavedRectanglePutsBackEveryCellAndClipsAtTheEdges) {
    auto r = run_kit("", [](std::string& log) {
        clear_screen();
        // Every row gets its own letter and an attribute equal to its number, so row 5 is F with 5
        // and row 24 is Y with 24. A row put back in the wrong place would show in both.
        for (int row = 0; row < 25; ++row)
            put_area(row, 0, 1, 80, 3, static_cast<std::uint8_t>('A' + row), static_cast<std::uint8_t>(row));
        screen_save inner = get_screen(5, 10, 4, 20);
        screen_save corner = get_screen(22, 70, 10, 20);  // clipped to 3 rows by 10 columns
        log += std::to_string(corner.height) + "x" + std::to_string(corner.width);
        // Overwrites the whole screen after the saves, so any letter seen later can only come from
        // put_screen.
        put_area(0, 0, 25, 80, 3, '.', 0x70);
        put_screen(inner);
        put_screen(corner);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.log, "3x10");
    const auto& d = r.last();
    // Reads one cell more on each side than the 20 saved, to show that the restore stops at
    // columns 10 and 29.
    EXPECT_EQ(d.at(5, 9, 22), ".FFFFFFFFFFFFFFFFFFFF.");
    EXPECT_EQ(d.at(8, 10, 20), "IIIIIIIIIIIIIIIIIIII");
    EXPECT_EQ(d.at(9, 10, 1), ".");
    EXPECT_EQ(d.attr_at(8, 29), 0x08);
    EXPECT_EQ(d.at(24, 69, 11), ".YYYYYYYYYY");
    EXPECT_EQ(d.attr_at(24, 79), 24);
}

namespace {

// Views the table as raw bytes so that tests can loop over the roles. This holds only while every
// member of color_table is a one-byte attribute.
std::vector<std::uint8_t> attributes_of(const color_table& t) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&t);
    return {bytes, bytes + sizeof t};
}

// The table the kit chooses in a child; no_color, when given, is the child's NO_COLOR.
color_table table_for(int adapter, bool* has_color = nullptr, const char* no_color = nullptr) {
    // Stays all zero when the child fails or its log has the wrong length; has_color is then left
    // unset as well.
    color_table table{};
    auto r = run_kit("", [adapter, no_color](std::string& log) {
        // Must come before init_pcua, which chooses the table. It is set in the child, so the next
        // call does not inherit it.
        if (no_color) setenv("NO_COLOR", no_color, 1);
        init_pcua(adapter);
        // The child's color_data is not visible to the test, so its bytes travel in the log,
        // followed by one letter for colour or monochrome.
        log.assign(reinterpret_cast<const char*>(&color_data), sizeof color_data);
        log += term_has_color() ? 'c' : 'm';
    });
    if (r.log.size() == sizeof table + 1) {
        std::memcpy(&table, r.log.data(), sizeof table);
        if (has_color) *has_color = r.log.back() == 'c';
    }
    return table;
}

}  // namespace

TEST(KitColours, ColourAndMonochromeTablesKeepEveryRoleVisible) {
    color_table colour = table_for(1), mono = table_for(0);
    EXPECT_EQ(colour.menu_highlight_color, 0x1F);
    for (const color_table& t : {colour, mono}) {
        EXPECT_NE(t.menu_text_color, t.menu_bold_color);
        EXPECT_NE(t.menu_text_color, t.menu_highlight_color);
        EXPECT_NE(t.button_color, t.button_focus_color);
        EXPECT_NE(t.list_select_color, t.list_focus_color);
        EXPECT_NE(t.list_color, t.list_focus_color);
        EXPECT_NE(t.radio_color, t.radio_focus_color);
        EXPECT_NE(t.help_text_color, t.help_link_color);
        auto roles = attributes_of(t);
        roles.pop_back();  // the shadow is meant to be dark
        // Bits 4 to 6 are the background and the low four bits the foreground; equal values would
        // make the text invisible. 0x1F compares 1 with 15.
        for (std::uint8_t a : roles) EXPECT_NE(a >> 4 & 7, a & 0x0F) << std::hex << int(a);
    }
    // A monochrome adapter shows black, grey and white, bright and underlined cells only.
    for (std::uint8_t a : attributes_of(mono)) {
        EXPECT_TRUE((a >> 4 & 7) == 0 || (a >> 4 & 7) == 7) << std::hex << int(a);
        // Masking with 7 ignores the brightness bit, so 0x0F passes as 7; 1 is the underlined
        // foreground.
        EXPECT_TRUE((a & 7) == 0 || (a & 7) == 7 || (a & 7) == 1) << std::hex << int(a);
    }
    bool has_color = false;
    color_table detected = table_for(2, &has_color);
    // What adapter 2 finds depends on the terminal, so the expected table follows what the child
    // reported.
    EXPECT_EQ(attributes_of(detected), attributes_of(has_color ? colour : mono));
    // A non-empty NO_COLOR makes every back end monochrome, the scripted one included.
    EXPECT_EQ(attributes_of(table_for(2, nullptr, "1")), attributes_of(mono));
    EXPECT_EQ(attributes_of(table_for(2, nullptr, "")), attributes_of(detected));
}
