// Windows and dialogs: what they draw, what they put back, and the critical key lists and
// cursor they restore.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"
#include "platform/pc/pc.h"
#include "tests/support/kit_child.h"

using kit_testing::attrs;
using kit_testing::run_kit;

namespace {

// A background in which every cell differs from its neighbours, so a cell put back in the
// wrong place shows.
void paint_pattern() {
    // The characters stay within '!' to 'z', 90 printable codes, and the attributes below 128. One
    // column on adds 1 to the character and one row down adds 7, both modulo 90; row 3, column 10
    // is '!' + 31, or '@', with attribute 13.
    for (int row = 0; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col)
            put_char(row, col, static_cast<std::uint8_t>('!' + (row * 7 + col) % 90),
                     static_cast<std::uint8_t>((row + col) % 128));
}

// Compares characters and attributes only; the cursor position is not part of it.
bool same_screen(const testing_support::screen_dump& a, const testing_support::screen_dump& b) {
    return a.text == b.text && a.attr == b.attr;
}

// Every key is followed by a blank, the last one too, and an empty list gives an empty string. The
// expected logs below depend on both.
std::string keys_text(const std::vector<std::uint16_t>& keys) {
    std::string out;
    char word[8];
    for (auto k : keys) {
        std::snprintf(word, sizeof word, "%04X ", k);
        out += word;
    }
    return out;
}

}  // namespace

// The window covers rows 3 to 7 and columns 10 to 29. Its centred title starts at 10 + (20 - 5) /
// 2 = 17, so the attributes read from column 16 are one frame cell, five title cells and one frame
// cell.
TEST(KitWindow, DrawsFrameFillTitleAndShadowAndPutsAllBack) {
    auto r = run_kit("", [](std::string&) {
        paint_pattern();
        term_dump();
        // After position and size come the frame, title and fill attributes. The four numbers
        // after the title are centring, frame style, whether the window stays when removed, and
        // the shadow.
        window_handle w = create_window(3, 10, 5, 20, 0x1F, 0x1E, 0x17, "Title", 1, 2, 0, 1);
        term_dump();
        remove_window(w);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    const auto& before = r.dumps[0];
    const auto& shown = r.dumps[1];
    EXPECT_EQ(shown.at(3, 10, 20), "╔══════Title═══════╗");
    EXPECT_EQ(attrs(shown, 3, 16, 7), "1F1E1E1E1E1E1F");
    EXPECT_EQ(shown.at(4, 10, 20), "║                  ║");
    EXPECT_EQ(attrs(shown, 4, 10, 3), "1F1717");
    EXPECT_EQ(shown.at(7, 10, 20), "╚══════════════════╝");
    // The shadow: two columns right, one row below; characters kept, attribute darkened.
    for (int row = 4; row <= 7; ++row) {
        EXPECT_EQ(shown.at(row, 30, 2), before.at(row, 30, 2)) << row;
        EXPECT_EQ(attrs(shown, row, 30, 2), "0808") << row;
    }
    EXPECT_EQ(shown.at(8, 12, 20), before.at(8, 12, 20));
    // The lower shadow is as wide as the window but starts two columns further right, so it covers
    // columns 12 to 31 and leaves column 11 alone.
    for (int col = 12; col < 32; ++col) EXPECT_EQ(shown.attr_at(8, col), 0x08) << col;
    EXPECT_EQ(shown.attr_at(8, 11), before.attr_at(8, 11));
    EXPECT_EQ(shown.attr_at(3, 30), before.attr_at(3, 30)) << "no shadow beside the top row";
    // The third dump is the one taken at the end of the run, after remove_window.
    EXPECT_TRUE(same_screen(r.dumps[2], before));
}

// With the keep flag set, remove_window leaves the drawing on the screen, so the last dump still
// shows the frame. The seventh cell of each row lies outside the window and must be blank.
TEST(KitWindow, KeptWindowStaysAndUntitledWindowHasAPlainFrame) {
    auto r = run_kit("", [](std::string&) {
        clear_screen();
        window_handle w = create_window(0, 0, 3, 6, 0x70, 0x70, 0x70, "", 0, 1, 1, 0);
        remove_window(w);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last().at(0, 0, 7), "┌────┐ ");
    EXPECT_EQ(r.last().at(2, 0, 7), "└────┘ ");
    EXPECT_EQ(r.last().attr_at(1, 6), 0x07) << "no shadow asked for";
}

// Of 8 rows by 15 columns only rows 20 to 24 and columns 70 to 79 are on the screen. The right and
// lower frame are cut off, and removal has to put back just the visible part. The title is not
// centred here and follows the corner directly.
TEST(KitWindow, WindowAtTheScreenEdgeIsClippedAndStillRestored) {
    auto r = run_kit("", [](std::string&) {
        paint_pattern();
        term_dump();
        window_handle w = create_window(20, 70, 8, 15, 0x1F, 0x1F, 0x17, "Edge", 0, 1, 0, 1);
        term_dump();
        remove_window(w);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[1].at(20, 70, 10), "┌Edge─────");
    EXPECT_TRUE(same_screen(r.dumps[2], r.dumps[0]));
}

// Each dialog saves the key list and the cursor it finds and puts them back when removed, so
// dialogs must be removed in reverse order. The cursor is changed before each step, so a restored
// value cannot be mistaken for one that was never touched.
TEST(KitDialog, NestedDialogsRestoreKeyListsAndCursor) {
    auto r = run_kit("", [](std::string& log) {
        clear_screen();
        const std::uint16_t outer_keys[] = {key_f1, key_enter, key_esc};
        const std::uint16_t inner_keys[] = {alt_key('X')};
        // The state the outer dialog must give back at the very end: 20,5 with the block shape
        // 0007.
        my_gotoyx(20, 5);
        my_setcursor(cursor_block);
        dialog_handle outer = create_dialog(2, 2, 10, 40, "OUTER", outer_keys, 3);
        char shape[8];
        std::snprintf(shape, sizeof shape, "%04X ", my_getcursor());
        log += shape + keys_text(critical_keys()) + "|";
        // Moves the cursor while only the outer dialog is open. Removing the inner one must return
        // to 4,4 and 0607, not to the 20,5 saved by the outer one.
        my_gotoyx(4, 4);
        my_setcursor(cursor_underline);
        dialog_handle inner = create_dialog(5, 5, 6, 30, "INNER", inner_keys, 1);
        // The inner list replaces the outer one and does not add to it, so Esc is not critical
        // while the inner dialog is open.
        log += keys_text(critical_keys()) + (is_critical(key_esc) ? "esc" : "-") + "|";
        my_gotoyx(9, 9);
        my_setcursor(cursor_hidden);
        remove_dialog(inner);
        log += keys_text(critical_keys()) + (is_critical(key_esc) ? "esc" : "-") + "|";
        char at[32];
        std::snprintf(at, sizeof at, "%d,%d %04X|", my_wherey(), my_wherex(), my_getcursor());
        log += at;
        remove_dialog(outer);
        log += keys_text(critical_keys()) + "|";
        std::snprintf(at, sizeof at, "%d,%d %04X", my_wherey(), my_wherex(), my_getcursor());
        log += at;
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // The empty part between the two bars is the key list after the outer dialog has gone: none
    // was set before it.
    EXPECT_EQ(r.log, "0607 3B00 1C0D 011B |2D00 -|3B00 1C0D 011B esc|4,4 0607||20,5 0007");
    EXPECT_EQ(r.last().row(2), std::string(80, ' '));
}

// Positions are relative to the dialog's corner, so 1,1 in a dialog at 1,1 is screen cell 2,2, the
// first one inside the frame.
TEST(KitDialog, IsARaisedShadowedWindowAndWritesRelativeToIt) {
    auto r = run_kit("", [](std::string&) {
        clear_screen();
        dialog_handle d = create_dialog(1, 1, 6, 20, "NAME", nullptr, 0);
        put_dialog(d, 1, 1, "|F|requency:");
        printf_dialog(d, 2, 1, "%3d%%", 42);
        // Starts at screen column 11, and the right frame stands in column 20. Nine cells are
        // left, enough for "runs past".
        put_dialog(d, 3, 10, "runs past the frame");
        term_dump();
        remove_dialog(d);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    const auto& d = r.dumps[0];
    EXPECT_EQ(d.at(1, 1, 20), "┌───────NAME───────╖");
    // The four letters of NAME are centred at 1 + (20 - 4) / 2 = 9; column 8 still belongs to the
    // frame.
    EXPECT_EQ(d.attr_at(1, 9), r.colours.menu_text_color);
    EXPECT_EQ(d.attr_at(1, 8), r.colours.menu_border_color);
    EXPECT_EQ(d.at(2, 1, 20), "│Frequency:        ║");
    EXPECT_EQ(d.attr_at(2, 2), r.colours.menu_bold_color);
    EXPECT_EQ(d.attr_at(2, 3), r.colours.menu_text_color);
    EXPECT_EQ(d.at(3, 2, 4), " 42%");
    EXPECT_EQ(d.at(4, 11, 10), "runs past║") << "text stops at the frame";
    EXPECT_EQ(d.at(6, 1, 20), "╘══════════════════╝");
    EXPECT_EQ(d.attr_at(7, 3), r.colours.shadow_color);
    EXPECT_EQ(d.attr_at(2, 21), r.colours.shadow_color);
    EXPECT_EQ(r.last().row(1), std::string(80, ' '));
    EXPECT_EQ(r.last().attr_at(7, 3), 0x07);
}

// The title is centred on the dialog even when it is wider, and the division rounds towards zero.
// Length 51 gives 1 + (50 - 51) / 2 = 1 and length 53 gives 0. Length 56 gives -2, so two
// characters are lost on the left, and length 90 gives -19.
TEST(KitDialog, AWideTitleRunsOverTheFrameToTheScreenEdges) {
    struct title_case {
        int length;
        int first_col;  // where the title's first shown character lands
        int cut;        // characters that would fall left of column 0
    };
    const title_case cases[] = {{48, 2, 0}, {51, 1, 0}, {53, 0, 0}, {56, 0, 2}, {90, 0, 19}};
    for (const auto& c : cases) {
        std::string title;
        // The letters repeat only after 26, more than the largest cut of 19, so a title cut at the
        // wrong place does not match by chance.
        for (int i = 0; i < c.length; ++i) title += static_cast<char>('A' + i % 26);
        auto r = run_kit("", [&](std::string&) {
            clear_screen();
            dialog_handle d = create_dialog(1, 1, 12, 50, title, nullptr, 0);
            term_dump();
        });
        ASSERT_EQ(r.status, 0) << r.err;
        // What remains after the left cut, limited to the cells up to the right edge.
        int shown = std::min(c.length - c.cut, 80 - c.first_col);
        EXPECT_EQ(r.dumps.at(0).at(1, c.first_col, shown), title.substr(static_cast<std::size_t>(c.cut), static_cast<std::size_t>(shown)))
            << c.length;
    }
}

// Insert status 1 gives the shape 0607 and 0 gives 0007. The cursor is hidden beforehand, so
// either shape must come from create_dialog, and 2000 afterwards shows that removal hides it
// again.
TEST(KitDialog, NewDialogTakesItsCursorShapeFromInsertStatus) {
    for (auto [status, shape] : {std::pair{1, "0607"}, {0, "0007"}}) {
        // A copy: a structured binding cannot be captured by every compiler.
        auto r = run_kit("", [wanted = status](std::string& log) {
            my_setcursor(cursor_hidden);
            insert_status = wanted;
            dialog_handle d = create_dialog(2, 2, 5, 20, "", nullptr, 0);
            char text[16];
            std::snprintf(text, sizeof text, "%04X", my_getcursor());
            log = text;
            remove_dialog(d);
            std::snprintf(text, sizeof text, " %04X", my_getcursor());
            log += text;
        });
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.log, std::string(shape) + " 2000") << status;
    }
}
