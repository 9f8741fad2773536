// The list box driven by scripted keys: movement, typed search, swallowed keys, scroll bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"
#include "tests/support/kit_child.h"

using kit_testing::attrs;
using kit_testing::run_kit;

namespace {

// The keys that end dialog_list in these tests. Every key script has to finish with one of them,
// or the list would go on waiting.
constexpr std::uint16_t list_keys[] = {key_enter, key_f1, key_del};

// Rows are numbered from 0 while the list counts its selection from 1, so selection 6 is the row
// "005". \xB3 is the vertical line of code page 437, which the dumps show as │.
std::vector<std::string> numbered_rows(int count) {
    std::vector<std::string> rows;
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "  %03d   \xB3 row", i);
        rows.emplace_back(text);
    }
    return rows;
}

// first is the row at the top of the view and selected the chosen one, both counted from 1. Both
// are -1, with key 0, when the child fails.
struct list_outcome {
    int first, selected;
    std::uint16_t key;
};

// Runs one dialog_list over the rows inside a dialog and reports where it ended.
list_outcome run_list(const std::vector<std::string>& rows, int height, int first, int selected,
                      const std::string& keys, std::string* err = nullptr) {
    auto r = run_kit(keys, [&](std::string& log) {
        clear_screen();
        dialog_handle d = create_dialog(1, 1, height + 3, 30, "LIST", list_keys, 3);
        // The list works on these two through their addresses and leaves its final position in
        // them, so they must live until remove_list.
        int f = first, s = selected;
        // The callback gets an index from 0. at() throws on an index outside the rows, so a list
        // that asks for too many fails the test instead of reading past the end.
        list_handle l = create_list(
            d, 1, 1, height, 20, [&](int i) { return std::string_view(rows.at(static_cast<std::size_t>(i))); },
            static_cast<int>(rows.size()), &f, &s, nullptr);
        std::uint16_t key = dialog_list(l);
        remove_list(l);
        remove_dialog(d);
        // The log is the only way back from the child; the three numbers are parsed again below.
        log = std::to_string(f) + " " + std::to_string(s) + " " + std::to_string(key);
    });
    if (err) *err = r.err;
    list_outcome out{-1, -1, 0};
    // %u needs a full unsigned int, so the key is read into a wider variable and narrowed
    // afterwards.
    unsigned key = 0;
    if (r.status == 0 && std::sscanf(r.log.c_str(), "%d %d %u", &out.first, &out.selected, &key) == 3)
        out.key = static_cast<std::uint16_t>(key);
    return out;
}

}  // namespace

// With 30 rows and 5 in view, the highest top row is 26. Five Downs from 1 reach 6 and pull the
// top to 2. A page moves both numbers by 5, so 1,3 becomes 6,8, and both are held at the ends:
// 26,28 becomes 26,30. Codes such as 0x50E0 are the second form of the same cursor keys.
TEST(KitList, CursorKeysInBothFormsMoveTheSelectionAndTheView) {
    struct move_case {
        int first, selected;
        const char* keys;
        int want_first, want_selected;
    };
    const move_case cases[] = {
        {1, 1, "Down", 1, 2},
        {1, 1, "0x50E0", 1, 2},
        {1, 1, "Down Down Down Down Down", 2, 6},
        {1, 1, "Up", 1, 1},
        {5, 7, "0x48E0", 5, 6},
        {5, 5, "Up", 4, 4},
        {1, 1, "PgDn", 6, 6},
        {1, 3, "0x51E0", 6, 8},
        {26, 28, "PgDn", 26, 30},
        {10, 12, "PgUp", 5, 7},
        {2, 3, "0x49E0", 1, 1},
        {1, 1, "End", 26, 30},
        {1, 1, "0x4FE0", 26, 30},
        {20, 22, "Home", 1, 1},
        {20, 22, "0x47E0", 1, 1},
        {0, 99, "", 26, 30},  // out-of-range variables are brought into range
    };
    auto rows = numbered_rows(30);
    for (const auto& c : cases) {
        std::string err;
        // Enter is added because dialog_list returns only on a critical key; the empty script then
        // checks the starting position alone.
        auto out = run_list(rows, 5, c.first, c.selected, std::string(c.keys) + " Enter", &err);
        EXPECT_EQ(out.first, c.want_first) << c.keys << " " << err;
        EXPECT_EQ(out.selected, c.want_selected) << c.keys;
        EXPECT_EQ(out.key, key_enter) << c.keys;
    }
}

// Esc and Tab are not in list_keys, so they do not end the list. Of the keys before Del only Down
// moves the selection, from 1 to 2.
TEST(KitList, ReturnsOnlyCriticalKeysAndSwallowsTheRest) {
    auto rows = numbered_rows(30);
    auto out = run_list(rows, 5, 1, 1, "Esc F5 Tab A-X Left Right Ins BS Down Del");
    EXPECT_EQ(out.selected, 2);
    EXPECT_EQ(out.key, key_del);
    EXPECT_EQ(run_list(rows, 5, 3, 4, "F1").key, key_f1);
}

// Each letter extends the search text, and the first row that begins with it is selected. When the
// longer text matches nothing, the last letter is tried alone; when that fails too, the selection
// stays. In "c" Down "h", c selects 4, Down moves to 5, and h alone finds nothing.
TEST(KitList, TypedPrefixSelectsRegardlessOfCaseAndLeadingBlanks) {
    const std::vector<std::string> fruit = {"  apple", "  Banana", "  blueberry", "cherry",
                                            "  Cherimoya", "   date"};
    struct search_case {
        const char* keys;
        int want_selected;
    };
    const search_case cases[] = {
        {"b", 2},
        {"\"bl\"", 3},
        {"\"BLUE\"", 3},
        {"\"cheri\"", 5},
        {"\"d\"", 6},
        {"\"bz\"", 2},    // nothing begins with "bz" nor "z": the selection stays
        {"\"bc\"", 4},    // "bc" matches nothing, so "c" starts a new search
        {"\"c\" Down \"h\"", 5},  // a cursor key ends the search text
        {"\"x\"", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_list(fruit, 3, 1, 1, std::string(c.keys) + " Enter").selected, c.want_selected)
            << c.keys;
    auto channels = numbered_rows(200);
    auto out = run_list(channels, 9, 1, 1, "\"123\" Enter");
    // Row text "123" is the 124th row. Moving down to it leaves it on the last of the 9 lines in
    // view, so the top is 124 - 9 + 1 = 116.
    EXPECT_EQ(out.selected, 124);
    EXPECT_EQ(out.first, 116);
}

TEST(KitList, DrawsSideLineRowsAndAScrollBarForTheSelection) {
    auto rows = numbered_rows(30);
    // Two dumps come from the key script, one from term_dump after the list has returned, and one
    // from the end of the run, which makes the four counted below.
    auto r = run_kit("{dump} End {dump} Enter", [&](std::string&) {
        clear_screen();
        dialog_handle d = create_dialog(1, 1, 9, 30, "LIST", list_keys, 3);
        int first = 1, selected = 1;
        list_handle l = create_list(
            d, 1, 1, 6, 12, [&](int i) { return std::string_view(rows.at(static_cast<std::size_t>(i))); }, 30,
            &first, &selected, nullptr);
        dialog_list(l);
        term_dump();
        remove_list(l);
        remove_dialog(d);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    const auto& top = r.dumps[0];
    // Box at screen row 2, column 2: side line, 10 text columns, scroll bar.
    EXPECT_EQ(top.at(2, 2, 12), "│  000   │ ▲");
    EXPECT_EQ(top.at(3, 2, 12), "│  001   │ ■");
    EXPECT_EQ(top.at(4, 2, 12), "│  002   │ ▒");
    EXPECT_EQ(top.at(7, 2, 12), "│  005   │ ▼");
    EXPECT_EQ(top.attr_at(2, 3), r.colours.list_focus_color);
    EXPECT_EQ(top.attr_at(3, 3), r.colours.list_color);
    EXPECT_EQ(top.attr_at(2, 13), r.colours.scroll_color);
    EXPECT_EQ(top.cursor_row, 2);
    const auto& end = r.dumps[1];
    EXPECT_EQ(end.at(2, 2, 12), "│  024   │ ▲");
    EXPECT_EQ(end.at(6, 2, 12), "│  028   │ ■");
    EXPECT_EQ(end.at(7, 2, 12), "│  029   │ ▼");
    EXPECT_EQ(end.attr_at(7, 5), r.colours.list_focus_color);
    EXPECT_EQ(end.cursor_row, 7);
    // Once the list has handed back its key, the selection shows without the focus.
    EXPECT_EQ(r.dumps[2].attr_at(7, 5), r.colours.list_select_color);
    // Row 6 is not selected and must look like an unselected row of the first dump, here one that
    // also has its text in column 3.
    EXPECT_EQ(attrs(r.dumps[2], 6, 3, 1), attrs(top, 3, 3, 1));
}

// F1 ends the first run after b has selected row 2. The same list is then run again, and l must be
// searched for alone; a kept b would make "bl" and select row 3.
TEST(KitList, EachRunStartsANewSearch) {
    const std::vector<std::string> fruit = {"  apple", "  Banana", "  blueberry"};
    auto r = run_kit("b F1 l Enter", [&](std::string& log) {
        clear_screen();
        dialog_handle d = create_dialog(1, 1, 8, 30, "", list_keys, 3);
        int first = 1, selected = 1;
        list_handle l = create_list(
            d, 1, 1, 3, 20, [&](int i) { return std::string_view(fruit.at(static_cast<std::size_t>(i))); }, 3,
            &first, &selected, nullptr);
        dialog_list(l);
        log = std::to_string(selected);
        dialog_list(l);
        log += " " + std::to_string(selected);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.log, "2 2") << "\"l\" alone matches nothing, \"bl\" would have";
}

// The last argument of create_list is searched for before any key is read, again regardless of
// case. "CH" finds row 4, and with three lines in view the top becomes 2.
TEST(KitList, InitialSearchTextSelectsItsRow) {
    const std::vector<std::string> fruit = {"  apple", "  Banana", "  blueberry", "  cherry"};
    auto r = run_kit("Enter", [&](std::string& log) {
        clear_screen();
        dialog_handle d = create_dialog(1, 1, 8, 30, "", list_keys, 3);
        int first = 1, selected = 1;
        list_handle l = create_list(
            d, 1, 1, 3, 20, [&](int i) { return std::string_view(fruit.at(static_cast<std::size_t>(i))); }, 4,
            &first, &selected, "CH");
        dialog_list(l);
        log = std::to_string(first) + " " + std::to_string(selected);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.log, "2 4");
}
