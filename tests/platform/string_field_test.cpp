// The kit's own string field: drawing, the usual editing keys, the keys that end it and the
// Down-key handler, driven by scripted keys on the real scripted screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"
#include "tests/support/kit_child.h"

namespace {

constexpr int row = 10, col = 5;
constexpr std::uint16_t f1 = key_f1, alt_q = alt_key('Q');

char* history_target = nullptr;
void pick_from_history() { std::strcpy(history_target, "recent.txt"); }

struct field_result {
    kit_testing::child_result child;
    std::uint16_t key = 0;
    std::string text;
};

// A field of view cells over a text of up to capacity characters at (10, 5), inside a
// dialog whose critical keys are F1 and Alt-Q.
field_result edit(const char* text, int view, int capacity, const std::string& keys,
                  bool with_down_handler = false) {
    field_result r;
    r.child = kit_testing::run_kit(keys, [=](std::string& log) {
        std::array<char, 64> buffer{};
        std::strncpy(buffer.data(), text, buffer.size() - 1);
        const std::uint16_t critical[] = {f1, alt_q};
        dialog_handle d = create_dialog(row - 2, col - 2, 5, 40, "Field", critical, 2);
        history_target = buffer.data();
        string_handle s = create_string(d, 2, 2, view, buffer.data(), capacity, nullptr,
                                        with_down_handler ? pick_from_history : nullptr);
        const std::uint16_t key = dialog_string(s);
        remove_string(s);
        char word[8];
        std::snprintf(word, sizeof word, "%04X", key);
        log = std::string(word) + buffer.data();
        remove_dialog(d);
    });
    if (r.child.log.size() >= 4) {
        r.key = static_cast<std::uint16_t>(std::stoul(r.child.log.substr(0, 4), nullptr, 16));
        r.text = r.child.log.substr(4);
    }
    return r;
}

TEST(StringField, DrawsItsTextAndEditsWithTheUsualKeys) {
    struct edit_case {
        const char* text;
        const char* keys;
        const char* result;
    } const cases[] = {
        {"", "\"club.txt\" Enter", "club.txt"},
        {"abcdef", "Home Del Enter", "bcdef"},
        {"abcdef", "BS BS Enter", "abcd"},
        {"abcdef", "Left Left X Enter", "abcdXef"},
        {"abcdef", "Home Right KP-Del Enter", "a.bcdef"},  // the keypad full stop
        {"abcdef", "Home BS Enter", "abcdef"},
        {"abcdef", "Home Ins \"ZZ\" Enter", "ZZcdef"},
        {"abcdef", "Ins Home \"ZZ\" End Y Enter", "ZZcdefY"},
        {"abcdef", "0x47E0 0x53E0 0x4FE0 0x4BE0 0x53E0 Enter", "bcde"},
        {"ab", "End \"cdefghijklmnop\" Enter", "abcdefghij"},  // capacity 10
        {"UNTITLED", "\"club.txt\" Enter", "club.txt"},  // typing replaces the text shown
        {"UNTITLED", "BS \"S\" Enter", "UNTITLES"},     // an editing key keeps it
        {"ab", "\"cdefghijklmnop\" Enter", "cdefghijkl"},
        {"abcdef", "Up PgUp PgDn F5 Enter", "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const field_result r = edit(c.text, 8, 10, c.keys);
        ASSERT_EQ(r.child.status, 0);
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.key, key_enter);
    }
}

TEST(StringField, ShowsTextAndScrollsToKeepTheCursorInView) {
    const field_result r = edit("a.txt", 8, 20, "{dump} End \"bcdefghijk\" {dump} Home {dump} Esc");
    ASSERT_EQ(r.child.dumps.size(), 4u);
    const auto& start = r.child.dumps[0];
    EXPECT_EQ(start.at(row, col, 8), "a.txt   ");
    EXPECT_EQ(start.cursor_row, row);
    EXPECT_EQ(start.cursor_col, col + 5);  // after the text
    EXPECT_EQ(start.at(row, col + 8, 1), " ");  // nothing drawn beyond the view
    const auto& typed = r.child.dumps[1];
    EXPECT_EQ(typed.at(row, col, 8), "efghijk ");
    EXPECT_EQ(typed.cursor_col, col + 7);
    EXPECT_EQ(r.child.dumps[2].at(row, col, 8), "a.txtbcd");
    EXPECT_EQ(r.child.dumps[2].cursor_col, col);
    EXPECT_EQ(r.text, "a.txtbcdefghijk");
    EXPECT_EQ(r.key, key_esc);
}

TEST(StringField, InsSwitchesTheTypingModeAndTheCursorShape) {
    const field_result r = edit("abc", 8, 10, "{dump} Ins {dump} Ins {dump} Tab");
    ASSERT_EQ(r.child.dumps.size(), 4u);
    EXPECT_EQ(r.child.dumps[0].shape_start, 6);
    EXPECT_EQ(r.child.dumps[1].shape_start, 0);
    EXPECT_EQ(r.child.dumps[2].shape_start, 6);
}

TEST(StringField, KeysThatEndTheEntry) {
    struct end_case {
        const char* keys;
        std::uint16_t key;
    } const cases[] = {
        {"Tab", key_tab}, {"S-Tab", key_shift_tab}, {"Enter", key_enter}, {"KP-Enter", key_enter},
        {"Esc", key_esc}, {"F1", f1},        {"A-q", alt_q},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A key that is not critical (F2, Alt-W) is swallowed; q is typed.
        const field_result r = edit("x", 8, 10, std::string("F2 A-w q ") + c.keys);
        ASSERT_EQ(r.child.status, 0);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.text, "xq");
    }
}

TEST(StringField, DownCallsItsHandlerWhenThereIsOne) {
    const field_result with = edit("a.txt", 8, 20, "Down {dump} Enter", true);
    EXPECT_EQ(with.text, "recent.txt");
    ASSERT_EQ(with.child.dumps.size(), 2u);
    // The cursor goes to the end of the new text, which scrolls the view.
    EXPECT_EQ(with.child.dumps[0].at(row, col, 8), "ent.txt ");
    const field_result without = edit("a.txt", 8, 20, "Down Enter");
    EXPECT_EQ(without.text, "a.txt");
    EXPECT_EQ(without.key, key_enter);
}

}  // namespace
