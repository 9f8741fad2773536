// Fixed-width entry of frequency and offset texts, driven by scripted keys on the real
// scripted screen: what the field shows, what its text holds, where the cursor stands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "axt/str_ada.h"
#include "platform/term/keys.h"
#include "tests/support/kit_child.h"

namespace {

// The position every entry in these tests is created at. shown() and cursor() read the screen
// relative to it, and the colour checks start from the same cell, so moving the field means
// changing only these two numbers.
constexpr int field_row = 5, field_col = 20;

// What one run leaves behind. key and field are unpacked from the child's log, so they stay 0 and
// empty when the log is shorter than four characters.
struct entry_result {
    kit_testing::child_result child;
    std::uint16_t key = 0;
    std::string field;
};

// Edits text in an 8-cell field at (5, 20) with the keys; every {dump} in the keys shows the
// field at that moment, and the last dump shows it after the entry ended.
entry_result enter(const char* text, const std::string& keys) {
    entry_result r;
    // The lambda hands its results back only through log, as four hex digits of the ending key
    // followed directly by the field's text.
    r.child = kit_testing::run_kit(keys, [text](std::string& log) {
        // Eight cells plus a terminator. The zero fill matters because strncpy adds no terminator
        // when text fills all eight characters, and buffer is read as a C string below.
        std::array<char, 9> buffer{};
        std::strncpy(buffer.data(), text, 8);
        dialog_handle no_dialog;
        string_handle field =
            create_string(no_dialog, field_row, field_col, 8, buffer.data(), 8, nullptr, nullptr);
        const std::uint16_t key = axt::dialog_string_ada(field);
        char word[8];
        // %04X pads to exactly four digits, which is what lets the text be split off at position 4
        // without a separator.
        std::snprintf(word, sizeof word, "%04X", key);
        log = std::string(word) + buffer.data();
    });
    // std::stoul throws on an empty string, so a log without the key word is left unparsed and the
    // caller's checks report the failure.
    if (r.child.log.size() >= 4) {
        // For example, a log of "1234146.5200" gives key 0x1234 and field "146.5200".
        r.key = static_cast<std::uint16_t>(std::stoul(r.child.log.substr(0, 4), nullptr, 16));
        r.field = r.child.log.substr(4);
    }
    return r;
}

std::string shown(const testing_support::screen_dump& d) { return d.at(field_row, field_col, 8); }
// Cell within the field, counted from 0: screen column 24 is cell 4. The row is not looked at, so
// tests compare cursor_row separately.
int cursor(const testing_support::screen_dump& d) { return d.cursor_col - field_col; }

struct edit_case {
    const char* name;
    const char* text;
    const char* keys;  // each {dump} is one expected step
    // Must be as long as cursors, since one index walks both. A deleted character leaves a "░"
    // cell at the right end.
    std::vector<std::string> shows;  // the field at each {dump}
    std::vector<int> cursors;        // the cursor cell at each {dump}
    // Differs from the last picture where cells were freed: "146.200░" on screen ends as
    // "146.2000" in the text.
    const char* field;               // the text at the end
};

// Each row starts in insert mode on cell 0. In "delete inside", four Rights reach the 5 in cell 4,
// Del closes the gap and the last cell is freed. End goes to the first freed cell, or to cell 7
// when the field is full. Typing in insert mode pushes the last character out, so 4 turns
// "146.5200" into "4146.520".
TEST(FieldEntry, EditingKeys) {
    const edit_case cases[] = {
        {"insert", "146.5200", "4 {dump} Tab", {"4146.520"}, {1}, "4146.520"},
        {"overtype", "146.5200", "Ins 4 {dump} Tab", {"446.5200"}, {1}, "446.5200"},
        {"delete inside", "146.5200", "Right Right Right Right Del {dump} Tab",
         {"146.200░"}, {4}, "146.2000"},
        {"delete twice, End, Right", "146.5200", "Del Del {dump} End {dump} Right {dump} Tab",
         {"6.5200░░", "6.5200░░", "6.5200░░"}, {0, 6, 6}, "6.520000"},
        {"delete on a freed cell", "146.5200", "End Del {dump} Del {dump} Tab",
         {"146.520░", "146.520░"}, {7, 7}, "146.5200"},
        {"delete a sign", "+00.6000", "Del {dump} Tab", {"00.6000░"}, {0}, "00.60000"},
        {"backspace on the first cell", "146.5200", "BS {dump} Tab", {"146.5200"}, {0},
         "146.5200"},
        {"backspace on the last cell", "146.5200", "End BS {dump} Tab", {"146.520░"}, {6},
         "146.5200"},
        {"backspace inside", "146.5200", "Right Right BS {dump} Tab", {"16.5200░"}, {1},
         "16.52000"},
        {"overtype on the last cell", "146.5200", "Ins End 9 {dump} 8 {dump} Tab",
         {"146.5209", "146.5208"}, {7, 7}, "146.5208"},
        {"insert on the last cell", "146.5200", "End 9 {dump} Tab", {"146.5209"}, {7},
         "146.5209"},
        {"cursor keys", "146.5200",
         "Right Right Right {dump} Left {dump} Home {dump} Left {dump} Tab",
         {"146.5200", "146.5200", "146.5200", "146.5200"}, {3, 2, 0, 0}, "146.5200"},
        {"cursor-block keys", "146.5200",
         "0x4DE0 0x4DE0 {dump} 0x4BE0 {dump} 0x4FE0 {dump} 0x47E0 {dump} Tab",
         {"146.5200", "146.5200", "146.5200", "146.5200"}, {2, 1, 7, 0}, "146.5200"},
        {"keys that do nothing", "146.5200",
         "Up Down PgUp PgDn 0x4C00 0x48E0 0x50E0 0x49E0 0x51E0 {dump} Tab",
         {"146.5200"}, {0}, "146.5200"},
        {"letters, blanks and signs", "146.5200", "Ins \"-x \" {dump} Tab", {"-x .5200"}, {3},
         "-x .5200"},
        {"keypad full stop types a stop", "146.5200", "Ins KP-Del {dump} Tab", {".46.5200"},
         {1}, ".46.5200"},
        {"both deletes delete", "146.5200", "Del {dump} 0x53E0 {dump} Tab",
         {"46.5200░", "6.5200░░"}, {0, 0}, "6.520000"},
        {"Ins switches the mode for the next character", "146.5200",
         "Ins 9 {dump} Ins 8 {dump} Tab", {"946.5200", "9846.520"}, {1, 2}, "9846.520"},
        {"a whole frequency typed over", "146.5200", "Ins \"445.1250\" {dump} Tab",
         {"445.1250"}, {7}, "445.1250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const entry_result r = enter(c.text, c.keys);
        ASSERT_EQ(r.child.status, 0);
        // One more than the expected steps, for the dump taken after the entry ended. This has to
        // be an ASSERT because the loop below indexes dumps by step.
        ASSERT_EQ(r.child.dumps.size(), c.shows.size() + 1);
        for (std::size_t i = 0; i < c.shows.size(); ++i) {
            EXPECT_EQ(shown(r.child.dumps[i]), c.shows[i]) << "step " << i + 1;
            EXPECT_EQ(cursor(r.child.dumps[i]), c.cursors[i]) << "step " << i + 1;
            EXPECT_EQ(r.child.dumps[i].cursor_row, field_row);
        }
        EXPECT_EQ(r.field, c.field);
        // Holds for the whole table because every row's keys finish with Tab.
        EXPECT_EQ(r.key, key_tab);
    }
}

TEST(FieldEntry, OpensOnTheFirstCellInItsOwnColours) {
    const entry_result r = enter("146.5200", "{dump} Tab");
    ASSERT_EQ(r.child.dumps.size(), 2u);
    const auto& d = r.child.dumps[0];
    EXPECT_EQ(shown(d), "146.5200");
    EXPECT_EQ(d.cursor_row, field_row);
    EXPECT_EQ(cursor(d), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.attr_at(field_row, field_col + i), 0x1F) << i;
    EXPECT_EQ(r.key, key_tab);
    EXPECT_EQ(r.field, "146.5200");
}

// Ins is pressed twice, so dumps 0 and 2 are in insert mode and dump 1 is in overtype. The fourth
// dump is the one after Tab.
TEST(FieldEntry, InsShowsTheTypingModeAsTheCursorShape) {
    const entry_result r = enter("146.5200", "{dump} Ins {dump} Ins {dump} Tab");
    ASSERT_EQ(r.child.dumps.size(), 4u);
    // Insert at first: an underline, which does not start at the top of the cell.
    EXPECT_NE(r.child.dumps[0].shape_start & 0x0F, 0);
    EXPECT_EQ(r.child.dumps[1].shape_start, 0);  // the block: overtype
    EXPECT_NE(r.child.dumps[2].shape_start & 0x0F, 0);
}

// Del comes before each ending key, so the text must be "46.52000" afterwards. This shows that the
// edit is kept whichever key ends the entry, Esc included.
TEST(FieldEntry, KeysThatEndTheEntry) {
    struct end_case {
        const char* keys;
        // 0 means no particular value is expected, only that the returned key is not 0.
        std::uint16_t key;
        bool redrawn;  // in the kit's normal field look
    } const cases[] = {
        {"Tab", key_tab, false},        {"S-Tab", key_shift_tab, false},
        {"Enter", key_enter, false},    {"KP-Enter", key_enter, false},
        {"Esc", key_esc, false},        {"F1", key_f1, false},
        {"A-O", alt_key('O'), true},    {"A-T", alt_key('T'), true},
        {"A-1", alt_key('1'), true},    {"A-0", alt_key('0'), true},
        {"C-a", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const entry_result r = enter("146.5200", std::string("Del ") + c.keys);
        ASSERT_EQ(r.child.status, 0);
        if (c.key != 0) EXPECT_EQ(r.key, c.key);
        else EXPECT_NE(r.key, 0);
        EXPECT_EQ(r.field, "46.52000");
        const auto& d = r.child.last();
        // put_string draws the text itself, so the freed cell shows its "0" again.
        EXPECT_EQ(shown(d), c.redrawn ? "46.52000" : "46.5200░");
        // Only the first cell is compared. 0x1F is the attribute the field has while open, so the
        // Alt rows must have left it and the others must still show it.
        if (c.redrawn) EXPECT_NE(d.attr_at(field_row, field_col), 0x1F);
        else EXPECT_EQ(d.attr_at(field_row, field_col), 0x1F);
    }
}

// The kinds match what the entry does with a key: 0 ends it, 1 types or edits, 2 is ignored. The
// call may also rewrite the key. The three delete rows form a chain: the keypad one becomes a
// typed '.', the cursor-block one becomes key_del, and key_del becomes key_pad_del.
TEST(FieldEntry, KeyClassification) {
    struct class_case {
        std::uint16_t key, rewritten;
        unsigned char kind;
    } const cases[] = {
        {key_pad_del, char_only_key('.'), 1},
        {cursor_block_key(key_del), key_del, 1},
        {key_del, key_pad_del, 1},
        {key_up, key_up, 2},
        {cursor_block_key(key_up), cursor_block_key(key_up), 2},
        {key_pad_centre, key_pad_centre, 2},
        {cursor_block_key(key_pgdn), cursor_block_key(key_pgdn), 2},
        {key_space, key_space, 1},
        {typed_key('a'), typed_key('a'), 1},
        {typed_key('-'), typed_key('-'), 1},
        {key_word(0x2B, '~'), key_word(0x2B, '~'), 1},
        {key_backspace, key_backspace, 1},
        {cursor_block_key(key_home), cursor_block_key(key_home), 1},
        {cursor_block_key(key_ins), cursor_block_key(key_ins), 1},
        {cursor_block_key(key_end), cursor_block_key(key_end), 1},
        {key_enter, key_enter, 0},
        {key_pad_enter, key_pad_enter, 0},
        {key_esc, key_esc, 0},
        {key_tab, key_tab, 0},
        {key_shift_tab, key_shift_tab, 0},
        {key_f1, key_f1, 0},
        {alt_key('O'), alt_key('O'), 0},
        {ctrl_key('a'), ctrl_key('a'), 0},
        {key_word(scan_of(key_del), 0x7F), key_word(scan_of(key_del), 0x7F), 0},
    };
    for (const auto& c : cases) {
        // A copy, because the call may change the key through the pointer while the table is const
        // and c.key is still needed for the failure message.
        std::uint16_t key = c.key;
        EXPECT_EQ(axt::is_member_string_char(&key), c.kind) << std::hex << c.key;
        EXPECT_EQ(key, c.rewritten) << std::hex << c.key;
    }
}

TEST(FieldEntry, AltKeys) {
    int count = 0;
    // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 0xFF to 0 and
    // the loop would never end.
    for (unsigned scan = 0; scan <= 0xFF; ++scan) {
        if (axt::is_alt_key(key_word(static_cast<std::uint8_t>(scan), 0))) ++count;
        // A character byte other than 0 must rule the key out, whatever its scan code.
        EXPECT_EQ(axt::is_alt_key(key_word(static_cast<std::uint8_t>(scan), 'a')), 0);
    }
    // 26 letters and 10 digits. The count alone does not say which codes matched, so the loops
    // below test the edges.
    EXPECT_EQ(count, 36);
    // The first and last keys of each letter row, Q to P, A to L and Z to M, and of the digit row,
    // 1 to 0.
    for (char c : std::string_view("QPALZM10")) EXPECT_EQ(axt::is_alt_key(alt_key(c)), 1) << c;
    // Scan codes next to the letters and digits, and a function key.
    for (std::uint8_t scan : {0x1A, 0x27, 0x33, int{scan_of(key_f1)}, 0x77, 0x82})
        EXPECT_EQ(axt::is_alt_key(key_word(scan, 0)), 0) << std::hex << int{scan};
}

}  // namespace
