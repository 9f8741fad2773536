// The help as the operator meets it in the real axt: F1 everywhere the program offers it,
// the real help files, and the screen put back afterwards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/script_run.h"

namespace {

using testing_support::run_options;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::screen_dump;

constexpr int title_row = 1, text_col = 4;

run_result run_axt(const std::string& keys) {
    run_options o;
    o.keys = keys;
    o.env = {{"AXT_LPT1", "none"}, {"AXT_LPT2", "none"}, {"AXT_LPT3", "none"}};
    return run_program(o);
}

// Looks at the title row alone, because words such as "Index" may also stand in the text of
// another chapter.
bool shows_title(const screen_dump& d, const std::string& title) {
    return d.row(title_row).find(title) != std::string::npos;
}

// Where the program asks for help, and the chapter title the real help file shows there.
struct help_place {
    const char* keys;  // from the main list to the help; a dump follows
    const char* title;
    const char* marked;  // the text the help opens at, highlighted; "" for none
    const char* close;   // from the help back to the main list
};

// Visits all places in a single run of the program. The script dumps the main screen first, then
// once per place, then the main screen again, hence size + 2 dumps, with place i at i + 1. Each
// close string has to lead fully back to the main list, or the keys for the next place would go to
// the wrong screen.
void expect_help_at(const std::vector<help_place>& places) {
    std::string keys = "{dump} ";
    for (const help_place& p : places) keys += std::string(p.keys) + " {dump} " + p.close + " ";
    // The last dump comes before Alt-X, while the program still has its screen up.
    keys += "{dump} A-x";
    const run_result r = run_axt(keys);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.dumps.size(), places.size() + 2) << r.err;
    const screen_dump& main_screen = r.dumps.front();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const help_place& p = places[i];
        SCOPED_TRACE(std::string(p.keys) + " -> " + p.title);
        const screen_dump& d = r.dumps[i + 1];
        EXPECT_FALSE(d.contains("Not Found")) << d.all();
        EXPECT_TRUE(shows_title(d, p.title)) << d.row(title_row);
        if (*p.marked == 0) continue;
        // A menu entry's text opens at its heading, at the first text column.
        const std::string wanted = p.marked;
        // For "Save" the highlight must run from column 4 to 7, with columns 3 and 8 in another
        // attribute. That keeps a highlighted "Save as..." from passing for "Save", as its column
        // 8 would be highlighted too.
        const int last = text_col + static_cast<int>(wanted.size()) - 1;
        bool marked = false;
        for (int row = 2; row < 22 && !marked; ++row)
            marked = d.at(row, text_col, static_cast<int>(wanted.size())) == wanted &&
                     d.attr_at(row, text_col) != d.attr_at(row, text_col - 1) &&
                     d.attr_at(row, last) == d.attr_at(row, text_col) &&
                     d.attr_at(row, last + 1) != d.attr_at(row, text_col);
        EXPECT_TRUE(marked) << p.marked << " is not shown highlighted\n" << d.all();
    }
    EXPECT_EQ(r.last().all(), main_screen.all()) << "the main screen is back";
}

TEST(HelpInProgram, F1OnTheListShowsContentsAndEscRestoresIt) {
    // Tab moves to the second link and Enter follows it; Backspace returns to the contents and Esc
    // leaves the help. The dumps are numbered 0 to 4 in that order.
    const run_result r = run_axt("{dump} F1 {dump} Tab Enter {dump} BS {dump} Esc {dump} A-x");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.dumps.size(), 5u) << r.err;
    EXPECT_TRUE(shows_title(r.dumps[1], "Table of Contents"));
    EXPECT_TRUE(r.dumps[1].contains("Keys at a glance"));
    EXPECT_NE(r.dumps[1].row(24).find("Back"), std::string::npos) << "the help's own key line";
    EXPECT_TRUE(shows_title(r.dumps[2], "Keys at a Glance")) << "the second link followed";
    EXPECT_TRUE(shows_title(r.dumps[3], "Table of Contents"));
    EXPECT_EQ(r.dumps[4].all(), r.dumps[0].all());
    // The text was compared above; colours are compared cell by cell, since a wrong attribute
    // would not show in the text. ASSERT stops at the first bad cell instead of reporting up to
    // 2000.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            ASSERT_EQ(r.dumps[4].attr_at(row, col), r.dumps[0].attr_at(row, col))
                << row << "," << col;
}

TEST(HelpInProgram, EveryMenuEntryOpensItsOwnText) {
    // Up from the first entry wraps to the last, so "A-f Up" reaches Exit. Of the two Escs, one
    // closes the help and the other the menu.
    expect_help_at({
        {"F10 F1", "The Menu Bar", "", "Esc Esc"},
        {"A-f F1", "File Menu", "New", "Esc Esc"},
        {"A-f Down F1", "File Menu", "Open...", "Esc Esc"},
        {"A-f Down Down F1", "File Menu", "Save", "Esc Esc"},
        {"A-f Down Down Down F1", "File Menu", "Save as...", "Esc Esc"},
        {"A-f Up F1", "File Menu", "Exit", "Esc Esc"},
        {"A-r F1", "Radio Menu", "Read", "Esc Esc"},
        {"A-r Down F1", "Radio Menu", "Write", "Esc Esc"},
        {"A-r Up F1", "Radio Menu", "Information", "Esc Esc"},
        {"A-o F1", "Options Menu", "Printer Port...", "Esc Esc"},
        {"A-o Down F1", "Options Menu", "LCD Display...", "Esc Esc"},
        {"A-o Up F1", "Options Menu", "Protect...", "Esc Esc"},
        {"A-h F1", "Help Menu", "Help on Help", "Esc Esc"},
        {"A-h Down F1", "Help Menu", "Table of Contents", "Esc Esc"},
        {"A-h Up F1", "Help Menu", "Index", "Esc Esc"},
    });
}

TEST(HelpInProgram, HelpMenuOpensHelpOnHelpContentsAndIndex) {
    // Here the help is opened by choosing an entry, and a single Esc leads back to the main list.
    expect_help_at({
        {"A-h Enter", "Help on Help", "", "Esc"},
        {"A-h t", "Table of Contents", "", "Esc"},
        {"A-h i", "Index", "", "Esc"},
    });
}

TEST(HelpInProgram, PanelsOpenTheirChapters) {
    expect_help_at({
        {"Enter F1", "Editing a Channel", "", "Esc Esc"},
        {"A-o p F1", "Printer Port", "", "Esc Esc"},
        {"A-o l F1", "LCD Display", "", "Esc Esc"},
        {"A-o r F1", "Protect", "", "Esc Esc"},
        {"F3 F1", "Choosing a File Name", "", "Esc Esc"},
    });
}

TEST(HelpInProgram, HelpInAQuestionOpensItsChapterAndItStays) {
    // An edited channel makes New ask; Help is the question's third button.
    const run_result r =
        run_axt("Enter Enter A-f n Tab Tab Enter {dump} Esc {dump} n {dump} A-x y");
    // Esc closes the help and the question is still there to be answered with "n". The table stays
    // edited, so Alt-X asks as well, and the final "y" lets the program end; without it the run
    // would wait for a key.
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.dumps.size(), 3u) << r.err;
    EXPECT_TRUE(shows_title(r.dumps[0], "Questions")) << r.dumps[0].all();
    EXPECT_FALSE(r.dumps[0].contains("Not Found"));
    EXPECT_TRUE(r.dumps[1].contains("Channel Table Not Saved.  Are You Sure?"));
    EXPECT_FALSE(r.dumps[1].contains("Questions"));
    EXPECT_FALSE(r.dumps[2].contains("Are You Sure?"));
    // The frequency belongs to the table that was loaded before New was chosen, so seeing it shows
    // that nothing was cleared.
    EXPECT_TRUE(r.dumps[2].contains("040.0000")) << "No kept the edited table";
}

}  // namespace
