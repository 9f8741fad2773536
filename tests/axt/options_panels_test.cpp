// The three option panels and AXT.CFG, through the real axt.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"

using main_shell::run_axt;
using testing_support::read_file;
using testing_support::screen_dump;
using testing_support::write_file;

namespace {

namespace fs = std::filesystem;

const std::string lpt3_config = "Default Printer Port: LPT3\r\n";

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PrinterPortPanel, ShowsItsChoicesButtonsAndKeyLine) {
    auto r = run_axt({.keys = "{dump} A-o p {dump} Esc {dump} A-x"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 3u);
    const screen_dump& d = r.dumps[1];
    EXPECT_NE(d.at(7, 22, 35).find("PRINTER PORT"), std::string::npos) << d.all();
    EXPECT_EQ(d.at(8, 24, 30), "Select the QLB-5 printer port:");
    for (const char* choice : {"Printer Port 1 (LPT1)", "Printer Port 2 (LPT2)",
                               "Printer Port 3 (LPT3)"})
        EXPECT_TRUE(d.contains(choice)) << choice;
    EXPECT_NE(d.row(14).find("OK<ENTER>"), std::string::npos) << d.row(14);
    EXPECT_NE(d.row(14).find("Cancel<ESC>"), std::string::npos);
    EXPECT_NE(d.row(14).find("Help<F1>"), std::string::npos);
    const std::string help = " F1 Help  Tab Next Field  Shift-Tab Previous Field";
    EXPECT_EQ(d.row(24), help + std::string(80 - help.size(), ' '));
    EXPECT_EQ(d.attr_at(24, 1), r.dumps[0].attr_at(0, 2));  // key names in bold
    EXPECT_EQ(d.attr_at(24, 4), r.dumps[0].attr_at(0, 0));
    // Closed, it leaves the screen as it found it.
    EXPECT_EQ(r.dumps[2].all(), r.dumps[0].all());
    EXPECT_EQ(r.dumps[2].attr, r.dumps[0].attr);
}

TEST(PrinterPortPanel, OkWritesTheConfigAndTheNextStartReadsIt) {
    const std::string program_dir = main_shell::private_program_dir();
    auto r = run_axt({.keys = "A-o p A-3 Enter {dump} A-x", .program_dir = program_dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0].at(6, 56, 18), "Printer Port: LPT3");
    EXPECT_EQ(read_file(program_dir + "AXT.CFG"), lpt3_config);
    EXPECT_EQ(read_file(program_dir + "AXT.CFG").size(), 28u);

    auto next = run_axt({.keys = "{dump} A-x", .program_dir = program_dir});
    ASSERT_GE(next.dumps.size(), 1u);
    EXPECT_EQ(next.dumps[0].at(6, 70, 4), "LPT3");
}

TEST(PrinterPortPanel, ChoicesByEveryRoute) {
    struct route {
        const char* keys;
        const char* config;  // the file's bytes afterwards
    };
    for (const route& c :
         {route{"A-o p A-2 Enter", "Default Printer Port: LPT2\r\n"},
          route{"A-o p Tab A-3 Enter", "Default Printer Port: LPT3\r\n"},    // from OK, back to the set
          route{"A-o p A-2 Tab Enter", "Default Printer Port: LPT2\r\n"},    // OK pressed
          route{"A-o p A-3 Tab Space", "Default Printer Port: LPT3\r\n"},    // OK by Space
          route{"A-o p A-3 Tab Tab Tab Space Esc Tab Enter", "Default Printer Port: LPT3\r\n"}}) {
        SCOPED_TRACE(c.keys);
        const std::string program_dir = main_shell::private_program_dir();
        auto r = run_axt({.keys = std::string(c.keys) + " A-x", .program_dir = program_dir});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(program_dir + "AXT.CFG"), c.config);
    }
}

// Esc, or Cancel pressed, changes nothing and writes nothing, over any file that is there.
TEST(PrinterPortPanel, EscAndCancelWriteNothing) {
    const std::string odd = "Default Printer Port: LPT2 (adapter)\r\nnotes\r\n";
    for (const char* keys : {"A-o p A-3 Esc", "A-o p A-3 Tab Tab Enter", "A-o p A-3 Tab Tab Space",
                             "A-o p A-3 S-Tab S-Tab Enter"}) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(keys) + (existing ? " over a file" : " without a file"));
            const std::string program_dir = main_shell::private_program_dir();
            if (existing) write_file(program_dir + "AXT.CFG", odd);
            const auto before = names_in(program_dir);
            auto r = run_axt({.keys = std::string(keys) + " {dump} A-x", .program_dir = program_dir});
            EXPECT_EQ(r.status, 0) << r.err;
            ASSERT_GE(r.dumps.size(), 1u);
            EXPECT_EQ(r.dumps[0].at(6, 70, 4), existing ? "LPT2" : "LPT1");
            EXPECT_EQ(names_in(program_dir), before);
            if (existing) {
                EXPECT_EQ(read_file(program_dir + "AXT.CFG"), odd);
            }
        }
    }
}

TEST(PrinterPortPanel, OkWithoutAChangeRewritesTheFile) {
    const std::string program_dir = main_shell::private_program_dir();
    write_file(program_dir + "AXT.CFG", "Default Printer Port: LPT2 (adapter)\r\nnotes\r\n");
    auto r = run_axt({.keys = "A-o p Enter A-x", .program_dir = program_dir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(program_dir + "AXT.CFG"), "Default Printer Port: LPT2\r\n");
}

// A configuration that cannot be written is passed over silently; the port still applies.
TEST(PrinterPortPanel, AnUnwritableConfigIsSkippedSilently) {
    const std::string program_dir = main_shell::private_program_dir();
    fs::create_directory(program_dir + "AXT.CFG");  // nothing can replace a folder by a file
    const auto before = names_in(program_dir);
    auto r = run_axt({.keys = "A-o p A-3 Enter {dump} A-x", .program_dir = program_dir});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0].at(6, 70, 4), "LPT3");
    for (const auto& d : r.dumps) EXPECT_FALSE(d.contains("Press ANY key")) << d.all();
    EXPECT_TRUE(fs::is_directory(program_dir + "AXT.CFG"));
    EXPECT_EQ(names_in(program_dir), before);  // no temporary file left behind
}

// A program folder whose path is longer than the 80-byte name buffers still finds its own
// configuration and help files, and writes the configuration there.
TEST(PrinterPortPanel, ADeepProgramFolderKeepsItsOwnFiles) {
    const std::string deep = testing_support::make_temp_dir() + "/" + std::string(60, 'd') + "/" +
                             std::string(40, 'e');
    const std::string program_dir = main_shell::private_program_dir(deep);
    ASSERT_GT(program_dir.size() + std::string("AXT.CFG").size(), 80u);
    write_file(program_dir + "AXT.CFG", "Default Printer Port: LPT2\r\n");
    auto r = run_axt({.keys = "{dump} F1 {dump} Esc A-o p A-3 Enter A-x", .program_dir = program_dir});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0].at(6, 70, 4), "LPT2");
    EXPECT_NE(r.dumps[1].all(), r.dumps[0].all());
    EXPECT_FALSE(r.dumps[1].contains("Press ANY key")) << r.dumps[1].all();
    EXPECT_EQ(read_file(program_dir + "AXT.CFG"), lpt3_config);
}

// Installed under /usr the program's folder stays as installed, even for root, who could write
// it: the choice goes to the per-user folder only. The test's own mount namespace puts an empty
// file system on /usr/local for the programs, so nothing of the machine's is touched.
TEST(PrinterPortPanel, UnderUsrOnlyTheUserConfigIsWritten) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("axt-test", "/usr/local", "tmpfs", 0, "mode=0755") != 0)
        GTEST_SKIP() << "no private mount of /usr/local (needs root): " << std::strerror(errno);
    ASSERT_EQ(::access("/usr/local", W_OK), 0);
    const std::string program_dir = main_shell::private_program_dir("/usr/local/lib/axt");
    const std::string config = testing_support::make_temp_dir();
    const auto before = names_in(program_dir);
    auto r = run_axt({.keys = "A-o p A-3 Enter A-x", .program_dir = program_dir,
                      .env = {{"XDG_CONFIG_HOME", config}}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(program_dir), before);
    EXPECT_EQ(read_file(config + "/axt/AXT.CFG"), lpt3_config);
    auto next = run_axt({.keys = "{dump} A-x", .program_dir = program_dir,
                         .env = {{"XDG_CONFIG_HOME", config}}});
    ASSERT_GE(next.dumps.size(), 1u);
    EXPECT_EQ(next.dumps[0].at(6, 70, 4), "LPT3");
}

TEST(LcdDisplayPanel, FrequencyDisplayLeavesTheTableSaved) {
    const std::string dir = main_shell::club_folder();
    auto r = run_axt({.keys = "A-o l {dump} A-f Enter {dump} A-x", .args = {"club.txt"}, .cwd = dir});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 2u);
    const screen_dump& panel = r.dumps[0];
    EXPECT_NE(panel.at(8, 22, 35).find("LCD DISPLAY"), std::string::npos) << panel.all();
    EXPECT_EQ(panel.at(9, 26, 26), "Select LCD display option:");
    EXPECT_TRUE(panel.contains("Channel Display"));
    EXPECT_TRUE(panel.contains("Frequency Display"));
    EXPECT_EQ(r.dumps[1].at(7, 56, 22), "LCD Display: Frequency");
    EXPECT_FALSE(r.dumps[1].contains(main_shell::not_saved));
    EXPECT_EQ(r.out, main_shell::farewell);  // Alt-X left without a question
}

TEST(LcdDisplayPanel, HelpReturnsToTheSameField) {
    struct help_case {
        const char* focus;  // keys that put the focus on a field
        const char* help;   // the key that asks for help there
    };
    for (const help_case& c : {help_case{"", "F1"}, help_case{"Tab", "F1"},
                               help_case{"Tab Tab Tab", "Space"}, help_case{"Tab Tab Tab", "Enter"}}) {
        SCOPED_TRACE(std::string(c.focus) + " " + c.help);
        auto r = run_axt({.keys = std::string("A-o l ") + c.focus + " {dump} " + c.help +
                                  " {dump} Esc {dump} Esc A-x"});
        ASSERT_FALSE(r.timed_out);
        ASSERT_GE(r.dumps.size(), 3u);
        EXPECT_NE(r.dumps[1].all(), r.dumps[0].all());  // the help window is up
        EXPECT_EQ(r.dumps[2].all(), r.dumps[0].all());
        EXPECT_EQ(r.dumps[2].attr, r.dumps[0].attr);
        EXPECT_EQ(r.dumps[2].cursor_row, r.dumps[0].cursor_row);
        EXPECT_EQ(r.dumps[2].cursor_col, r.dumps[0].cursor_col);
    }
}

// The arrows cycle through the three buttons only.
TEST(ProtectPanel, ArrowsCycleThroughTheButtons) {
    auto r = run_axt({.keys = "A-o r Tab {dump} Tab {dump} Tab {dump} "  // OK, Cancel, Help
                              "S-Tab Right {dump} Right {dump} Left {dump} "
                              "Down {dump} Up {dump} 0x4DE0 {dump} Esc A-x"});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.dumps.size(), 9u);
    const screen_dump &ok = r.dumps[0], &cancel = r.dumps[1], &help = r.dumps[2];
    auto focus_is = [](const screen_dump& d, const screen_dump& ref) {
        return d.attr[14] == ref.attr[14] && d.cursor_row == ref.cursor_row &&
               d.cursor_col == ref.cursor_col;
    };
    ASSERT_FALSE(focus_is(ok, cancel));
    ASSERT_FALSE(focus_is(cancel, help));
    ASSERT_FALSE(focus_is(help, ok));
    EXPECT_TRUE(focus_is(r.dumps[3], help));    // Cancel, Right: Help
    EXPECT_TRUE(focus_is(r.dumps[4], ok));      // Help, Right: OK
    EXPECT_TRUE(focus_is(r.dumps[5], help));    // OK, Left: Help
    EXPECT_TRUE(focus_is(r.dumps[6], ok));      // Help, Down: OK
    EXPECT_TRUE(focus_is(r.dumps[7], help));    // OK, Up: Help
    EXPECT_TRUE(focus_is(r.dumps[8], ok));      // Help, keypad Right: OK
}

// A choice key from a button moves the focus back to the radio set with that choice.
TEST(ProtectPanel, ChoiceKeyFromAButtonThenEnterApplies) {
    for (const char* keys : {"A-o r Tab Tab A-n Enter", "A-o r Tab Tab n Enter",
                             "A-o r A-n A-y A-n Enter", "F10 o r Down Enter"}) {
        SCOPED_TRACE(keys);
        auto r = run_axt({.keys = std::string(keys) + " {dump} A-x"});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.dumps.size(), 1u);
        EXPECT_EQ(r.dumps[0].at(8, 56, 12), "Protect: No ");
        EXPECT_EQ(r.dumps[0].row(24).substr(0, 3), " F1");
    }
}

}  // namespace
