// The help viewer over the real scripted terminal: scrolling, links, going back, help on
// help, opening at a text, and what it does with missing or broken help files.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/term/term.h"
#include "tests/support/kit_child.h"
#include "tests/support/script_run.h"

namespace {

using kit_testing::attrs;
using kit_testing::child_result;
using kit_testing::run_kit;
using testing_support::make_temp_dir;
using testing_support::screen_dump;
using testing_support::write_file;

// Where the viewer puts things: the window from row 1, its text from row 2, column 4.
constexpr int title_row = 1, text_row = 2, text_col = 4, last_text_row = 21, arrow_col = 77;

std::string numbered_lines(const char* prefix, int count) {
    std::string text;
    char line[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "%s %02d\n", prefix, i);
        text += line;
    }
    return text;
}

// A small help file and its help-on-help companion, in a folder of their own.
struct help_fixture {
    // Members are initialised in the order they are declared, so dir must stay above file, which
    // is built from it.
    std::string dir = make_temp_dir();
    std::string file = dir + "/TEST.HLP";
    help_fixture() {
        write_file(file,
                   "@chapter * Fixture Contents\n"
                   "{LONG|Long chapter}\n"
                   "{B|Chapter B}\n"
                   "{B%needle|The needle}\n"
                   "{MISSING|Nowhere}\n"
                   "@chapter LONG The Long One\n" +
                       numbered_lines("line", 60) +
                       "@chapter B Chapter Bee\n" + numbered_lines("filler", 29) +
                       "a needle in the hay\n" + numbered_lines("more", 10) +
                       "@chapter FAR Links Far Apart\n"
                       "{*|first link}\n" +
                       numbered_lines("gap", 30) + "{B|second link}\n");
        // F1 in the viewer opens this file. Its single link leads back to the program's help and
        // is selected at once, so the F1 test can follow it with Enter and no Tab.
        write_file(dir + "/HYPE",
                   "@chapter * Fixture Help On Help\n"
                   "{^*|to the program's help}\n");
    }
};

// The colours the viewer draws with, as the child's kit chose them.
struct colours {
    std::string text, link, selected, mark;
};
// Reads the four words run_help() logs, by position. With fewer than four the colours stay empty,
// which the Tab test checks for before using them.
colours read_colours(const std::string& log) {
    colours c;
    char text[3], link[3], selected[3], mark[3];
    if (std::sscanf(log.c_str(), "%2s %2s %2s %2s", text, link, selected, mark) == 4)
        c = {text, link, selected, mark};
    return c;
}

std::string hex(std::uint8_t v) {
    char out[3];
    std::snprintf(out, sizeof out, "%02X", v);
    return out;
}

// Runs help_system(link) with TEST.HLP as the program's help file over a painted screen;
// the first dump is the screen before the help, the last the screen after it.
child_result run_help(const help_fixture& f, const std::string& link, const std::string& keys,
                      const std::string& help_path = "", bool monochrome = false) {
    const std::string path = help_path.empty() ? f.file : help_path;
    return run_kit(keys, [&](std::string& log) {
        // This has to come before the colours are logged, so that the log shows the set the help
        // is drawn with.
        if (monochrome) init_pcua(0);
        log = hex(color_data.help_text_color) + " " + hex(color_data.help_link_color) + " " +
              hex(color_data.dialog_title_color) + " " + hex(color_data.field_color);
        help_file = path;
        // On a blank screen a cell wrongly left blank would pass the comparison; this pattern with
        // its own attribute makes it show.
        put_area(0, 0, 25, 80, 3, 0xB0, 0x71);
        put_text(24, 0, " the caller's |own| key line", 0x70, 0x74);
        // expect_screen_restored() expects the cursor at exactly this place.
        my_gotoyx(5, 7);
        // This is dumps[0], taken before the viewer reads a key, so the first {dump} of a script
        // is dumps[1]. With the one at the end, seven {dump}s give nine dumps.
        term_dump();
        help_system(link);
    });
}

// Searches from the top and returns the first match, or -1. The title and the key line are
// searched too, so a text that also occurs there can give the wrong row.
int row_of(const screen_dump& d, const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (d.row(r).find(text) != std::string::npos) return r;
    return -1;
}

// The attributes of a text on screen (found by its first occurrence).
std::string attrs_of(const screen_dump& d, const std::string& text) {
    const int r = row_of(d, text);
    if (r < 0) return "not on screen: " + text;
    // The search uses 32-bit characters so that the index is a screen column; in UTF-8 a character
    // such as ▲ takes three bytes and would shift what follows it.
    const std::u32string row = d.text[static_cast<std::size_t>(r)];
    const std::u32string wanted(text.begin(), text.end());  // the fixtures are ASCII
    return attrs(d, r, static_cast<int>(row.find(wanted)), static_cast<int>(text.size()));
}

std::string repeat(const std::string& attr, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += attr;
    return out;
}

// A failed ASSERT leaves just this helper, and the calling test goes on. It keeps front() and
// last() from being used on an empty list.
void expect_screen_restored(const child_result& r) {
    ASSERT_GE(r.dumps.size(), 2u);
    const screen_dump& before = r.dumps.front();
    const screen_dump& after = r.last();
    EXPECT_EQ(after.all(), before.all());
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(attrs(after, row, 0, 80), attrs(before, row, 0, 80)) << "row " << row;
    EXPECT_EQ(after.cursor_row, 5);
    EXPECT_EQ(after.cursor_col, 7);
}

TEST(HelpViewer, ScrollKeysMoveAndEscPutsTheScreenBack) {
    const help_fixture f;
    const child_result r = run_help(
        f, "LONG",
        "{dump} Down {dump} PgDn {dump} End {dump} PgUp {dump} Home {dump} Up {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 9u);
    // A page is 20 lines. Down goes from 01 to 02, PgDn adds 20 for 22, End shows the last full
    // page from 60 - 20 + 1 = 41, PgUp goes back to 21, Home to 01, and Up at the top changes
    // nothing.
    const char* first_line[] = {"line 01", "line 02", "line 22", "line 41",
                                "line 21", "line 01", "line 01"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(r.dumps[static_cast<std::size_t>(i + 1)].at(text_row, text_col, 7), first_line[i])
            << "after key " << i;

    const screen_dump& opened = r.dumps[1];
    EXPECT_NE(opened.row(title_row).find("The Long One"), std::string::npos);
    EXPECT_EQ(opened.at(last_text_row, text_col, 7), "line 20");
    EXPECT_NE(opened.row(24).find("Help on Help"), std::string::npos) << opened.row(24);
    EXPECT_NE(opened.row(24).find("Esc"), std::string::npos);
    EXPECT_EQ(opened.at(last_text_row, arrow_col, 1), "▼") << "more below";
    EXPECT_NE(opened.at(text_row, arrow_col, 1), "▲");
    const screen_dump& at_end = r.dumps[4];
    EXPECT_EQ(at_end.at(last_text_row, text_col, 7), "line 60");
    EXPECT_EQ(at_end.at(text_row, arrow_col, 1), "▲") << "more above";
    EXPECT_NE(at_end.at(last_text_row, arrow_col, 1), "▼");

    expect_screen_restored(r);
}

TEST(HelpViewer, LinksHighlightAndFoundTextDifferInBothModes) {
    const help_fixture f;
    for (const bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "colour");
        const child_result r = run_help(f, "B%needle", "{dump} Esc", "", monochrome);
        ASSERT_EQ(r.status, 0) << r.err;
        const colours c = read_colours(r.log);
        const std::string all[] = {c.text, c.link, c.selected, c.mark};
        // Compares the six pairs of the four colours, so two kinds of text that look alike in
        // either mode fail here.
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i + 1; j < 4; ++j) EXPECT_NE(all[i], all[j]) << r.log;
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_EQ(attrs_of(r.dumps[1], "needle"), repeat(c.mark, 6));
    }
}

TEST(HelpViewer, TabMovesEnterFollowsAndBackspaceGoesBack) {
    const help_fixture f;
    const child_result r = run_help(
        f, "", "{dump} Tab {dump} Tab {dump} S-Tab {dump} Enter {dump} BS {dump} BS {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 9u);
    const colours c = read_colours(r.log);
    ASSERT_FALSE(c.selected.empty()) << r.log;

    const char* selected_after[] = {"Long chapter", "Chapter B", "The needle", "Chapter B"};
    const char* links[] = {"Long chapter", "Chapter B", "The needle", "Nowhere"};
    for (int i = 0; i < 4; ++i) {
        const screen_dump& d = r.dumps[static_cast<std::size_t>(i + 1)];
        EXPECT_NE(d.row(title_row).find("Fixture Contents"), std::string::npos);
        // As a std::string, link is compared with selected_after[i] by its characters and not by
        // pointer. Checking the unselected links too shows that the old highlight is gone.
        for (const std::string link : links) {
            const bool chosen = link == selected_after[i];
            EXPECT_EQ(attrs_of(d, link), repeat(chosen ? c.selected : c.link, link.size()))
                << link << " after key " << i;
        }
    }
    const screen_dump& followed = r.dumps[5];
    EXPECT_NE(followed.row(title_row).find("Chapter Bee"), std::string::npos);
    EXPECT_EQ(followed.at(text_row, text_col, 9), "filler 01");

    const screen_dump& back = r.dumps[6];
    EXPECT_NE(back.row(title_row).find("Fixture Contents"), std::string::npos);
    EXPECT_EQ(attrs_of(back, "Chapter B"), repeat(c.selected, 9)) << "back where it was left";
    EXPECT_EQ(r.dumps[7].all(), back.all()) << "nothing further back: Backspace does nothing";
    expect_screen_restored(r);
}

TEST(HelpViewer, TabScrollsToLinksOutOfSightAndWrapsAround) {
    const help_fixture f;
    const child_result r =
        run_help(f, "FAR", "{dump} Tab {dump} Tab {dump} S-Tab {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 6u);
    const colours c = read_colours(r.log);
    EXPECT_EQ(attrs_of(r.dumps[1], "first link"), repeat(c.selected, 10));
    EXPECT_EQ(row_of(r.dumps[1], "second link"), -1);
    EXPECT_EQ(row_of(r.dumps[2], "second link"), last_text_row);
    EXPECT_EQ(attrs_of(r.dumps[2], "second link"), repeat(c.selected, 11));
    EXPECT_EQ(row_of(r.dumps[3], "first link"), text_row) << "Tab goes round to the first";
    EXPECT_EQ(attrs_of(r.dumps[3], "first link"), repeat(c.selected, 10));
    EXPECT_EQ(attrs_of(r.dumps[4], "second link"), repeat(c.selected, 11))
        << "Shift-Tab goes round to the last";
}

TEST(HelpViewer, ALinkWithATextOpensThereWithItHighlighted) {
    const help_fixture f;
    for (const auto& [link, keys] : {std::pair<std::string, std::string>{"B%needle", "{dump} Esc"},
                                     {"", "Tab Tab Enter {dump} Esc"}}) {
        SCOPED_TRACE(link + " / " + keys);
        const child_result r = run_help(f, link, keys);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 3u);
        const screen_dump& d = r.dumps[1];
        EXPECT_NE(d.row(title_row).find("Chapter Bee"), std::string::npos);
        const int row = row_of(d, "a needle in the hay");
        ASSERT_GE(row, text_row);
        EXPECT_LE(row, last_text_row);
        const colours c = read_colours(r.log);
        EXPECT_EQ(attrs_of(d, "needle"), repeat(c.mark, 6));
        EXPECT_EQ(attrs(d, row, text_col, 2), c.text + c.text) << "only the text is marked";
    }
}

TEST(HelpViewer, F1OpensHelpOnHelpLinkedBackToTheProgramsHelp) {
    const help_fixture f;
    // Backspace returns from the help on help to chapter B. The second F1 is followed by Enter on
    // the link, so dump 3 has to show the contents and not chapter B again.
    const child_result r = run_help(f, "B", "F1 {dump} BS {dump} F1 Enter {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u);
    EXPECT_NE(r.dumps[1].row(title_row).find("Fixture Help On Help"), std::string::npos);
    EXPECT_NE(r.dumps[2].row(title_row).find("Chapter Bee"), std::string::npos);
    EXPECT_NE(r.dumps[3].row(title_row).find("Fixture Contents"), std::string::npos);
    expect_screen_restored(r);
}

TEST(HelpViewer, WhatIsMissingIsNamedInABoxAndTheCallerGoesOn) {
    const help_fixture f;
    struct missing_case {
        std::string link, help_path, message;
    };
    // In "NOFILE^*" the part before the ^ names the file and the part after it the chapter. A
    // missing file is reported without its folder, and a missing text without its chapter.
    const missing_case cases[] = {
        {"NOFILE^*", "", "Help File Not Found: NOFILE"},
        {"", f.dir + "/GONE.HLP", "Help File Not Found: GONE.HLP"},
        {"NOPE", "", "Help Chapter Not Found: NOPE"},
        {"B%absent text", "", "Help Text Not Found: absent text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The script has no Esc: Space closes the box, and help_system() must then return by
        // itself.
        const child_result r = run_help(f, c.link, "{dump} Space", c.help_path);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_TRUE(r.dumps[1].contains(c.message)) << r.dumps[1].all();
        expect_screen_restored(r);
    }
}

TEST(HelpViewer, ABrokenLinkIsReportedAndTheHelpStaysOpen) {
    const help_fixture f;
    // Three Tabs go from the first link to the fourth, {MISSING|Nowhere}. Space closes just the
    // box; leaving the help still takes Esc.
    const child_result r = run_help(f, "", "Tab Tab Tab Enter {dump} Space {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_TRUE(r.dumps[1].contains("Help Chapter Not Found: MISSING"));
    EXPECT_NE(r.dumps[2].row(title_row).find("Fixture Contents"), std::string::npos);
    EXPECT_FALSE(r.dumps[2].contains("Not Found"));
    expect_screen_restored(r);
}

TEST(HelpViewer, MalformedHelpFilesNeverCrashOrHang) {
    // With a fixed seed mt19937 gives the same numbers on each run, so a failing case can be
    // repeated.
    std::mt19937 random(4242);
    std::string garbage;
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(random() % 256);
    std::string dense;
    const char pieces[] = "{}|^%@\n";
    // The array also holds the terminating NUL, so the choice is among 8 - 1 = 7 marks.
    for (int i = 0; i < 20000; ++i) dense += pieces[random() % (sizeof pieces - 1)];
    // This is an array so that sizeof can give the full length; a std::string made from the bare
    // pointer would end at the first NUL.
    constexpr char nul_text[] = "@chapter * NUL\0in\0the\0text\n{*\0|x\0}\n";
    const std::string opens = "Help on Help";  // the viewer's key line on row 24
    // Each case pairs a file's contents with what the first dump must show, an error box or the
    // open viewer's key line. A line of 100,000 braces must still open, while 1,100,000 x's are
    // over the size limit.
    const std::pair<std::string, std::string> cases[] = {
        {garbage, "Help Chapter Not Found: *"},
        {"@chapter * " + garbage, opens},
        {"@chapter * Links\n" + dense, opens},
        {"@chapter * Odd links\n{|}{*|}{^|x}{^^^^|y}{%|z}{ |blank}{*%|no text}{HYPE^%|q}\n",
         opens},
        {"@chapter * Loop\n{*|round and round}\n", opens},
        {"@chapter\n@chapter *\n" + std::string(100000, '{') + "\n", opens},
        {std::string(nul_text, sizeof nul_text - 1), opens},
        {"", "Help Chapter Not Found: *"},
        {"@chapter * Big\n" + std::string(1100000, 'x'), "Help File Too Large: TEST.HLP"},
    };
    // The run of 130 Backspaces outnumbers the 124 Enters before it, so the viewer is also driven
    // past the start of its history. The final Escs close what is still open.
    const std::string keys =
        "{dump} Tab Enter Down End PgUp S-Tab Enter Home F1 Enter BS BS Tab Tab Enter " +
        repeat("Enter ", 120) + repeat("BS ", 130) + repeat("Esc ", 12);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // A new fixture for each case leaves HYPE intact, so F1 still has a good file to open when
        // TEST.HLP is broken.
        const help_fixture f;
        write_file(f.file, cases[i].first);
        const child_result r = run_help(f, "", keys);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_TRUE(r.dumps[1].contains(cases[i].second)) << r.dumps[1].all();
        expect_screen_restored(r);
    }
}

}  // namespace
