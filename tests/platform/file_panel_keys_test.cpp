// The file panel on the scripted terminal: what it shows, and what each way out hands back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kit/kit.h"
#include "tests/support/kit_child.h"
#include "tests/support/script_run.h"

namespace fs = std::filesystem;
using kit_testing::run_kit;
using testing_support::screen_dump;

namespace {

// A folder of channel files and other files, with one sub-folder.
std::string sample_folder() {
    // The path is made canonical because a test compares it letter for letter with the folder line
    // on screen; a temporary directory reached through a symbolic link could otherwise be shown
    // under another name.
    const std::string dir = fs::canonical(testing_support::make_temp_dir()).string();
    fs::create_directory(dir + "/sub");
    // The folder "sub" has to exist before inner.chn can be written into it. The capitals in
    // alpha.CHN matter: the "*.chn" test expects that file in the list and notes.txt left out.
    for (const char* name : {"club.chn", "alpha.CHN", "notes.txt", "sub/inner.chn"})
        testing_support::write_file(dir + "/" + name, "x");
    return dir;
}

// What the caller's buffers and history hold before the panel opens. The defaults stand for an
// empty name and the pattern that lists every file, so a test names just the members it changes.
struct panel_call {
    std::string name = "";
    std::string pattern = "*.*";
    std::vector<std::string> history{};
};

// Runs the panel in the folder and logs its key, both buffers and the history.
kit_testing::child_result run_panel(const std::string& dir, const std::string& keys,
                                    const panel_call& call = {}) {
    // The callback hands its result back through log, which the tests read as r.log. If the folder
    // can't be entered it returns before logging, so the comparison fails instead of the panel
    // listing some other folder.
    return run_kit(keys, [&](std::string& log) {
        if (::chdir(dir.c_str()) != 0) return;
        help_file = testing_support::bin_dir() + "/ORLUNEKT.HLP";
        // Each buffer has one byte more than strncpy may fill, 80 of 81 and 9 of 10. As both start
        // zeroed, even a text that fills its limit stays terminated.
        char name[81] = {}, pattern[10] = {};
        std::strncpy(name, call.name.c_str(), 80);
        std::strncpy(pattern, call.pattern.c_str(), 9);
        history_record history;
        history.list = call.history;
        // The count is held apart from the list and has to agree with it: two names give 2, no
        // history gives 0.
        history.count = static_cast<int>(call.history.size());
        const std::uint16_t key = file_panel("OPEN FILE", 1, name, pattern, &history, 0, nullptr);
        char word[8];
        std::snprintf(word, sizeof word, "%04X", key);
        // Fields are split by bars, and each history name ends in a comma before the count.
        // Accepting "N" with A.CHN in the history gives "1C0D|N|*.*|N,A.CHN,2"; with no history
        // the last field is just "0".
        log = std::string(word) + "|" + name + "|" + pattern + "|";
        for (auto& h : history.list) log += h + ",";
        log += std::to_string(history.count);
    });
}

// The list's rows as shown, blanks at the end taken off.
std::vector<std::string> list_rows(const screen_dump& d) {
    std::vector<std::string> rows;
    // The list is read from eight rows, 10 to 17, and 38 columns from column 12. The sample folder
    // gives at most five entries, so they fit without scrolling.
    for (int r = 10; r < 18; ++r) {
        std::string text = d.at(r, 12, 38);
        // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
        // text is erased and the row is skipped below.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) rows.push_back(text);
    }
    return rows;
}

}  // namespace

TEST(FilePanel, ShowsTitleNameFolderEntriesAndButtons) {
    const std::string dir = sample_folder();
    auto r = run_panel(dir, "{dump} Esc", {.name = "CLUB.CHN"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The keys ask for one dump, yet two are needed: the last one shows the screen after the panel
    // has closed.
    ASSERT_GE(r.dumps.size(), 2u);
    const screen_dump& d = r.dumps.front();
    EXPECT_TRUE(d.contains("OPEN FILE"));
    EXPECT_TRUE(d.contains("File Name: CLUB.CHN"));
    EXPECT_TRUE(d.contains("Folder: " + dir));
    // Folders first, then every file: "*.*" matches names with and without an extension.
    EXPECT_EQ(list_rows(d),
              (std::vector<std::string>{"../", "sub/", "alpha.CHN", "club.chn", "notes.txt"}));
    EXPECT_TRUE(d.contains("OK"));
    EXPECT_TRUE(d.contains("Cancel"));
    EXPECT_TRUE(d.contains("Help"));
    // Cancelled: the buffers and the history as they were, the screen as before.
    EXPECT_EQ(r.log, "011B|CLUB.CHN|*.*|0");
    EXPECT_FALSE(r.last().contains("OPEN FILE"));
}

TEST(FilePanel, WaysOutHandBackTheNamePatternAndHistory) {
    struct way_out {
        const char* what;
        std::string keys;
        panel_call call;
        std::string log;
    };
    // Tab goes from the name to the list, OK, Cancel and Help. In the list "../" comes first, so
    // three Downs pass "sub/" and alpha.CHN and stop at club.chn. Backspaces clear what the field
    // holds after a pattern or folder, five for "*.txt". Names come back relative to the starting
    // folder, as in "sub/inner.chn". An accepted name goes to the front of the history, and one
    // already there moves instead of being repeated: A, B becomes B, A with the count still 2.
    const std::vector<way_out> cases = {
        {"typed name, Enter", "\"club.chn\" Enter", {}, "1C0D|club.chn|*.*|club.chn,1"},
        {"keypad Enter", "\"x\" KP-Enter", {}, "1C0D|x|*.*|x,1"},
        {"OK button", "\"a.chn\" Tab Tab Enter", {}, "1C0D|a.chn|*.*|a.chn,1"},
        {"Alt-O from the list", "\"a.chn\" Tab A-o", {}, "1C0D|a.chn|*.*|a.chn,1"},
        {"Cancel button", "\"a.chn\" Tab Tab Tab Enter", {.name = "OLD"}, "011B|OLD|*.*|0"},
        {"Esc keeps the buffers",
         "\"*.txt\" Enter \"zz\" Esc",
         {.name = "OLD", .pattern = "*.CHN"},
         "011B|OLD|*.CHN|0"},
        {"pattern typed, then a name",
         "\"*.txt\" Enter BS BS BS BS BS \"notes.txt\" Enter",
         {},
         "1C0D|notes.txt|*.txt|notes.txt,1"},
        {"folder typed, then a name",
         "\"sub\" Enter BS BS BS \"inner.chn\" Enter",
         {},
         "1C0D|sub/inner.chn|*.*|sub/inner.chn,1"},
        {"file chosen in the list", "Tab Down Down Down Enter", {}, "1C0D|club.chn|*.*|club.chn,1"},
        {"folder chosen in the list, then a file",
         "Tab Down Enter Down Enter",
         {},
         "1C0D|sub/inner.chn|*.*|sub/inner.chn,1"},
        {"up and back down",
         "\"sub\" Enter Tab Enter Down Down Enter",
         {},
         "1C0D|alpha.CHN|*.*|alpha.CHN,1"},
        {"history picked with Down",
         "Down Down Enter Enter",
         {.history = {"A.CHN", "B.CHN"}},
         "1C0D|B.CHN|*.*|B.CHN,A.CHN,2"},
        {"history left with Esc",
         "Down Esc Enter",
         {.name = "N", .history = {"A.CHN"}},
         "1C0D|N|*.*|N,A.CHN,2"},
        {"Shift-Tab round to Cancel", "S-Tab S-Tab Enter", {.name = "OLD"}, "011B|OLD|*.*|0"},
        {"arrows between the buttons",
         "Tab Tab Right Left Right Space",
         {.name = "OLD"},
         "011B|OLD|*.*|0"},
        {"Help button, then OK",
         "Tab Tab Tab Tab Space Esc S-Tab S-Tab Enter",
         {.name = "N"},
         "1C0D|N|*.*|N,1"},
        {"empty name is not taken", "Enter \"q\" Enter", {}, "1C0D|q|*.*|q,1"},
    };
    const std::string dir = sample_folder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run_panel(dir, c.keys, c.call);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.log, c.log);
    }
}

TEST(FilePanel, APatternListsItsFilesAndAFolderMovesIn) {
    const std::string dir = sample_folder();
    auto r = run_panel(dir, "\"*.chn\" Enter {dump} BS BS BS BS BS \"SUB\" Enter {dump} Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    EXPECT_EQ(list_rows(r.dumps[0]),
              (std::vector<std::string>{"../", "sub/", "alpha.CHN", "club.chn"}));
    EXPECT_TRUE(r.dumps[0].contains("File Name: *.chn"));
    // The folder is found without regard to case; the pattern stays.
    EXPECT_TRUE(r.dumps[1].contains("Folder: " + dir + "/sub"));
    EXPECT_EQ(list_rows(r.dumps[1]), (std::vector<std::string>{"../", "inner.chn"}));
    // The pattern typed in the panel changed the list, but after Esc the caller's buffer still
    // holds "*.*".
    EXPECT_EQ(r.log, "011B||*.*|0");
}

TEST(FilePanel, RefusesWhatCannotBeAName) {
    const std::string dir = sample_folder();
    auto r = run_panel(
        dir, "\"nowhere/*.c\" Enter {dump} Space \"*.toolongpat\" Enter {dump} Space Esc");
    // The second pattern has 12 characters, more than the 9 its buffer can hold. The Space after
    // each dump puts the message away.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    EXPECT_TRUE(r.dumps[0].contains("Folder Not Found"));
    EXPECT_TRUE(r.dumps[1].contains("Invalid File Name Pattern"));
    EXPECT_EQ(r.log, "011B||*.*|0");

    // Two folders deep, the name as the caller would hold it no longer fits its 80 characters.
    const std::string a(40, 'a'), b(40, 'b');
    // The folders alone take 40 + 1 + 40 + 1 = 82 characters, and "c.chn" brings the name to 87.
    fs::create_directories(dir + "/" + a + "/" + b);
    auto deep = run_panel(dir, "\"" + a + "\" Enter BS BS BS \"" + b +
                                   "\" Enter BS BS BS \"c.chn\" Enter {dump} Space Esc");
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_TRUE(deep.dumps.at(0).contains("File Name Too Long"));
    EXPECT_EQ(deep.log, "011B||*.*|0");
}

TEST(FilePanel, HelpShowsTheFileNameChapter) {
    const std::string dir = sample_folder();
    // Help is opened twice, by F1 in the name field and by the fourth Tab stop, the Help button.
    // In each case Esc closes the help and leaves the panel open; the last Esc cancels the panel.
    auto r = run_panel(dir, "F1 {dump} Esc Tab Tab Tab Tab Enter {dump} Esc Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 2u);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(
            r.dumps[static_cast<std::size_t>(i)].contains("The file name panel asks for the file"))
            << r.dumps[static_cast<std::size_t>(i)].all();
    }
    EXPECT_EQ(r.log, "011B||*.*|0");
}
