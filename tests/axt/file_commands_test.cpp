// Open, save and save as through the real axt on the scripted terminal.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"

namespace fs = std::filesystem;
using main_shell::run_axt;
using testing_support::file_exists;
using testing_support::make_temp_dir;
using testing_support::read_file;
using testing_support::screen_dump;
using testing_support::write_file;

namespace {

constexpr const char* overwrite = "File Exists.  Overwrite?";
constexpr const char* not_found = "File Not Found or Cannot Open File";
const std::string header_only =
    "LCD Display: Channel\r\nProtect: Yes\r\n\r\n"
    "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS\r\n";

// Found from this source file, so the fixtures are there however the test is started.
std::string fixture(const std::string& name) {
    return read_file(
        (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "files" / name).string());
}

// A folder holding the three-channel file as club.chn, in lower case on disk.
std::string club_folder() {
    const std::string dir = make_temp_dir();
    write_file(dir + "/club.chn", fixture("three_channels.chn"));
    return dir;
}

// The title as the main list box's top line shows it: its line and blanks taken away.
std::string title_of(const screen_dump& d) {
    std::string top = d.at(1, 2, 48);
    for (auto at = top.find("─"); at != std::string::npos; at = top.find("─")) top.erase(at, 3);
    const auto start = top.find_first_not_of(' ');
    const auto end = top.find_last_not_of(' ');
    return start == std::string::npos ? "" : top.substr(start, end - start + 1);
}

// Screen row of channel ch while the list shows its first rows.
int row_of_channel(int ch) { return 3 + ch; }

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n[0] != '.' && n != "clock.dat") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileCommands, ArgumentOpensInAnyCaseAndF2AsksToReplaceIt) {
    const std::string dir = club_folder();
    auto r = run_axt({.keys = "{dump} F2 {dump} y {dump} A-x", .args = {"Club.Chn"}, .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    const screen_dump& opened = r.dumps[0];
    EXPECT_EQ(title_of(opened), "CLUB.CHN");
    EXPECT_EQ(opened.at(1, 22, 8), "CLUB.CHN");  // 1 + (50 - 8) / 2
    EXPECT_NE(opened.row(row_of_channel(5)).find("145.1250"), std::string::npos);
    EXPECT_TRUE(opened.contains("Protect: No"));
    EXPECT_TRUE(opened.contains("LCD Display: Channel"));
    EXPECT_FALSE(opened.contains(not_found));
    EXPECT_TRUE(r.dumps[1].contains(overwrite));
    EXPECT_FALSE(r.dumps[2].contains(overwrite));
    // The save replaced the file it found: same bytes, same name, nothing else left.
    EXPECT_EQ(read_file(dir + "/club.chn"), fixture("three_channels.chn"));
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"club.chn"});
}

TEST(FileCommands, AMissingFileSaysSoAndLeavesTheTableUntitled) {
    const std::string dir = make_temp_dir();
    // A name longer than the program can hold is not cut down to some other file's name.
    const std::string long_name(81, 'x');
    write_file(dir + "/" + long_name.substr(0, 80), fixture("three_channels.chn"));
    for (const std::string& name : {std::string("missing.chn"), long_name}) {
        SCOPED_TRACE(name);
        auto r = run_axt({.keys = "{dump} Space {dump} A-x", .args = {name}, .cwd = dir});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.dumps.size(), 2u);
        EXPECT_TRUE(r.dumps[0].contains(not_found));
        EXPECT_EQ(title_of(r.dumps[1]), "UNTITLED");
        EXPECT_EQ(r.dumps[1].row(row_of_channel(5)).find("."), std::string::npos);
    }
}

TEST(FileCommands, F2OnUntitledWritesUntitledAndAsksOnceItExists) {
    const std::string dir = make_temp_dir();
    auto first = run_axt({.keys = "F2 {dump} A-x", .cwd = dir});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(first.dumps.at(0).contains(overwrite));
    EXPECT_EQ(read_file(dir + "/UNTITLED"), header_only);

    write_file(dir + "/UNTITLED", "keep\r\n");
    auto second = run_axt({.keys = "F2 {dump} n A-x", .cwd = dir});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(second.dumps.at(0).contains(overwrite));
    EXPECT_EQ(read_file(dir + "/UNTITLED"), "keep\r\n");
}

TEST(FileCommands, FieldHelpLineStandsOnRow24WhileThePanelIsUp) {
    const std::string dir = club_folder();
    auto r = run_axt({.keys = "{dump} F3 {dump} Esc {dump} A-x", .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    const std::string help = " F1 Help  Tab Next Field  Shift-Tab Previous Field";
    EXPECT_EQ(r.dumps[1].row(24), help + std::string(80 - help.size(), ' '));
    EXPECT_TRUE(r.dumps[1].contains("OPEN FILE"));
    const std::uint8_t text = r.dumps[1].attr_at(24, 0), bold = r.dumps[1].attr_at(24, 1);
    EXPECT_NE(text, bold);
    EXPECT_EQ(r.dumps[1].attr_at(24, 11), bold);  // "Tab"
    EXPECT_EQ(r.dumps[1].attr_at(24, 79), text);
    // Cancelled: row 24 as before, nothing else changed.
    EXPECT_EQ(r.dumps[2].row(24), r.dumps[0].row(24));
    EXPECT_EQ(r.dumps[2].all(), r.dumps[0].all());
}

TEST(FileCommands, SaveAsStoresTheNameInCapitalsAndAsksToReplace) {
    const std::string dir = club_folder();
    const std::string clear = "BS BS BS BS BS BS BS BS ";  // "CLUB.CHN" in the name field
    auto r = run_axt({.keys = "A-f a {dump} " + clear +
                              "\"new.chn\" Enter {dump} "
                              "A-f a " +
                              clear +
                              "\"club.chn\" Enter {dump} n "
                              "A-f a " +
                              clear + "\"club.chn\" Enter y {dump} A-x",
                      .args = {"club.chn"},
                      .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 4u);
    EXPECT_TRUE(r.dumps[0].contains("SAVE FILE AS"));
    EXPECT_EQ(title_of(r.dumps[1]), "NEW.CHN");
    EXPECT_TRUE(r.dumps[2].contains(overwrite));
    EXPECT_EQ(title_of(r.dumps[3]), "CLUB.CHN");
    // New names are created as the program holds them; the existing file keeps its own.
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"NEW.CHN", "club.chn"}));
    EXPECT_EQ(read_file(dir + "/NEW.CHN"), fixture("three_channels.chn"));
    EXPECT_EQ(read_file(dir + "/club.chn"), fixture("three_channels.chn"));
}

// A folder's name in the save-as panel enters that folder instead of writing onto it, without
// a question; a name in a folder that does not exist cannot be written and changes nothing.
TEST(FileCommands, SaveAsEntersFoldersAndRefusesUnwritableNames) {
    const std::string dir = club_folder();
    fs::create_directory(dir + "/Sub");
    const std::string clear8 = "BS BS BS BS BS BS BS BS ";  // "CLUB.CHN"
    const std::string clear11 = clear8 + "BS BS BS ";       // "SUB/NEW.CHN"
    auto r = run_axt({.keys = "A-f a " + clear8 + "\"sub\" Enter {dump} " +
                              "BS BS BS \"new.chn\" Enter {dump} " + "A-f a " + clear11 +
                              "\"nowhere/x.chn\" Enter {dump} Space {dump} A-x",
                      .args = {"club.chn"},
                      .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 4u);
    const screen_dump& in_folder = r.dumps[0];
    EXPECT_TRUE(in_folder.contains("SAVE FILE AS"));
    EXPECT_TRUE(in_folder.contains("/Sub")) << in_folder.all();
    EXPECT_FALSE(in_folder.contains(overwrite));
    EXPECT_FALSE(in_folder.contains("Cannot Open File For Output"));
    EXPECT_EQ(title_of(r.dumps[1]), "SUB/NEW.CHN");
    EXPECT_EQ(read_file(dir + "/Sub/NEW.CHN"), fixture("three_channels.chn"));

    EXPECT_TRUE(r.dumps[2].contains("Cannot Open File For Output"));
    EXPECT_FALSE(r.dumps[2].contains(overwrite));
    EXPECT_EQ(title_of(r.dumps[3]), "SUB/NEW.CHN");
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"Sub", "club.chn"}));
    EXPECT_EQ(files_in(dir + "/Sub"), std::vector<std::string>{"NEW.CHN"});
}

TEST(FileCommands, CancelledSaveAsChangesNothing) {
    const std::string dir = club_folder();
    auto r = run_axt({.keys = "A-f a \"zz\" Esc {dump} A-x", .args = {"club.chn"}, .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(title_of(r.dumps.at(0)), "CLUB.CHN");
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"club.chn"});
}

TEST(FileCommands, UnsavedChangesAskFirstAndCancelKeepsTheTable) {
    const std::string dir = club_folder();
    // Channel 5 blanked, then F3: the question, Yes, and Esc in the panel.
    auto r = run_axt({.keys = "Down Down Down Down Down Del y F3 {dump} y {dump} Esc {dump} A-x",
                      .args = {"club.chn"},
                      .cwd = dir});
    ASSERT_EQ(r.status, 0) << "a later exit must not ask again: " << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    EXPECT_TRUE(r.dumps[0].contains(main_shell::not_saved));
    EXPECT_TRUE(r.dumps[1].contains("OPEN FILE"));
    const screen_dump& after = r.dumps[2];
    EXPECT_EQ(title_of(after), "CLUB.CHN");
    EXPECT_EQ(after.row(row_of_channel(5)).find("145.1250"), std::string::npos);
    EXPECT_NE(after.row(row_of_channel(0)).find("000"), std::string::npos);
}

TEST(FileCommands, AFaultyFileLeavesABlankTableUnderTheOldName) {
    const std::string dir = club_folder();
    write_file(dir + "/bad.chn", fixture("fault_on_line_9.chn"));
    const std::string clear = "BS BS BS BS BS BS BS BS ";
    auto r =
        run_axt({.keys = "F3 " + clear + "\"bad.chn\" Enter {dump} Space {dump} F2 {dump} n A-x",
                 .args = {"club.chn"},
                 .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    EXPECT_TRUE(r.dumps[0].contains("Illegal Frequency; Line 9"));
    EXPECT_EQ(title_of(r.dumps[1]), "CLUB.CHN");
    for (int ch : {5, 6, 7})
        EXPECT_EQ(r.dumps[1].row(row_of_channel(ch)).find("."), std::string::npos) << ch;
    EXPECT_TRUE(r.dumps[1].contains("Protect: No"));  // the options of the previous file
    EXPECT_TRUE(r.dumps[2].contains(overwrite));
    EXPECT_EQ(read_file(dir + "/club.chn"), fixture("three_channels.chn"));
}

// Intel HEX files whose records fall outside the image once their extended address is
// added, or give a byte twice, are refused with the line at fault, from the command line as
// from the open panel, and leave the table as it was.
TEST(FileCommands, HexAddressesThatWrapOrOverlapAreRefusedByLine) {
    const std::string dir = club_folder();
    // An extended linear address of FFFF0000, then a byte at offset FFFF: past 4 GiB.
    write_file(dir + "/wrap.hex", ":02000004FFFFFC\n:01FFFF000001");
    write_file(dir + "/overlap.hex", ":0400000001020304F2\r\n:02000200AA55FD\r\n:00000001FF\r\n");
    const std::string wrap_box = "WRAP.HEX: Line 2: Data Beyond 2048 Bytes";
    const std::string overlap_box = "OVERLAP.HEX: Line 2: Overlaps The Data Of Line 1";

    auto from_command_line = run_axt({.keys = "{dump} Space {dump} A-x", .args = {"wrap.hex"}, .cwd = dir});
    ASSERT_EQ(from_command_line.status, 0) << from_command_line.err;
    ASSERT_GE(from_command_line.dumps.size(), 2u);
    EXPECT_TRUE(from_command_line.dumps[0].contains(wrap_box)) << from_command_line.dumps[0].all();
    EXPECT_EQ(title_of(from_command_line.dumps[1]), "UNTITLED");

    const std::string clear = "BS BS BS BS BS BS BS BS ";  // "CLUB.CHN" in the name field
    auto opened = run_axt({.keys = "F3 " + clear + "\"wrap.hex\" Enter {dump} Space "
                                   "F3 " + clear + "\"overlap.hex\" Enter {dump} Space {dump} A-x",
                           .args = {"club.chn"},
                           .cwd = dir});
    ASSERT_EQ(opened.status, 0) << opened.err;
    ASSERT_GE(opened.dumps.size(), 3u);
    EXPECT_TRUE(opened.dumps[0].contains(wrap_box)) << opened.dumps[0].all();
    EXPECT_TRUE(opened.dumps[1].contains(overlap_box)) << opened.dumps[1].all();
    EXPECT_EQ(title_of(opened.dumps[2]), "CLUB.CHN");
    EXPECT_NE(opened.dumps[2].row(row_of_channel(5)).find("145.1250"), std::string::npos);
    EXPECT_EQ(read_file(dir + "/club.chn"), fixture("three_channels.chn"));
}

TEST(FileCommands, ALongTitleStartsLeftOfTheBoxAndStopsAtTheEdge) {
    const std::string base = make_temp_dir();
    for (int length : {51, 53, 56}) {
        SCOPED_TRACE(length);
        const std::string folder = base + "/" + std::to_string(length);
        fs::create_directory(folder);
        std::string path = folder + "/";
        path += std::string(static_cast<std::size_t>(length) - path.size() - 4, 'a') + ".chn";
        ASSERT_EQ(path.size(), static_cast<std::size_t>(length));
        write_file(path, fixture("three_channels.chn"));
        auto r = run_axt({.keys = "{dump} A-x", .args = {path}});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string shown = path;
        for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int first = 1 + (50 - length) / 2;
        const std::size_t cut = static_cast<std::size_t>(first < 0 ? -first : 0);
        EXPECT_EQ(r.dumps.at(0).at(1, std::max(first, 0), static_cast<int>(length - cut)),
                  shown.substr(cut));
    }
}

// A file system that is full: the save fails part way, the old file stays whole, the operator
// is told, and the table stays unsaved so that leaving asks first.
TEST(FileCommands, AFullDiskKeepsTheOldFileAndTheTableUnsaved) {
    const std::string mnt = make_temp_dir();
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct unmount_at_end {
        std::string at;
        ~unmount_at_end() { ::umount2(at.c_str(), MNT_DETACH); }
    } guard{mnt};
    write_file(mnt + "/club.chn", fixture("three_channels.chn"));
    {
        std::ofstream filler(mnt + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    // A 200-channel table, so the save needs more room than is left.
    std::string all = header_only;
    for (int ch = 0; ch < 200; ++ch) {
        char row[64];
        std::snprintf(row, sizeof row,
                      "  %03d   \xB3 145.1250  \xB3  00.0000 \xB3 None  \xB3 None \r\n", ch);
        all += row;
    }
    const std::string dir = make_temp_dir();
    write_file(dir + "/all.chn", all);
    // Save as onto the full file system's club.chn, answered Yes, then leave.
    const std::string target = mnt + "/club.chn";
    std::string clear;
    for (std::size_t i = 0; i < (dir + "/all.chn").size(); ++i) clear += "BS ";
    // Channel 0 blanked first, so the table holds a change that the failed save must not lose.
    auto s = run_axt({.keys = "Del y A-f a " + clear + "\"" + target +
                              "\" Enter y {dump} Space {dump} A-x {dump} y",
                      .args = {dir + "/all.chn"}});
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_GE(s.dumps.size(), 3u) << s.last().all();
    EXPECT_TRUE(s.dumps[0].contains("Error Writing File; File Not Saved")) << s.dumps[0].all();
    EXPECT_TRUE(s.dumps[2].contains(main_shell::not_saved));
    EXPECT_EQ(read_file(target), fixture("three_channels.chn"));
    EXPECT_TRUE(s.dumps[1].contains("LCD Display: Channel"));
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(mnt)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"club.chn", "filler"}));
}
