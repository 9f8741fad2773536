// The three option panels as an operator uses them: the printer port kept in AXT.CFG next to
// the program, the LCD display and protect options shown in the status box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::bin_dir;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

const std::string port_prompt = "Select the QLB-5 printer port:";

void open_port_panel(session& s) {
    s.keys({"M-o", "p"});
    ASSERT_TRUE(s.shows(port_prompt));
}

TEST(E2eOptions, PrinterPortIsKeptInTheProgramDirectory) {
    const e2e::install in = e2e::make_install();
    const std::string shared_cfg = bin_dir() + "/AXT.CFG";
    const bool shared_existed = file_exists(shared_cfg);
    const std::string shared_before = shared_existed ? read_file(shared_cfg) : "";
    const std::string cfg = in.prog + "/AXT.CFG";

    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"},
             {"AXT_LPT2", "sim:" + in.path("radio.bin")},
             {"AXT_LPT3", "none"}};
    {
        session s(in, o);
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT1"));

        open_port_panel(s);
        s.keys({"2", "Enter"});
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT2"));
        EXPECT_EQ(read_file(cfg), "Default Printer Port: LPT2\r\n");

        // The radio on the second port answers now.
        s.keys({"M-r", "i"});
        EXPECT_TRUE(s.shows("  This radio has 100 channels.  "));
        s.key("Enter");
        ASSERT_TRUE(e2e::at_main_list(s));

        // Cancelled three ways: nothing changes, nothing is written.
        const std::vector<std::vector<std::string>> cancels = {
            {"3", "Escape"}, {"3", "Tab", "Tab", "Enter"}, {"M-3", "Tab", "Tab", "Space"}};
        for (const auto& keys : cancels) {
            open_port_panel(s);
            s.keys(keys);
            ASSERT_TRUE(e2e::at_main_list(s));
            EXPECT_TRUE(s.shows("Printer Port: LPT2"));
            EXPECT_EQ(read_file(cfg), "Default Printer Port: LPT2\r\n");
        }

        // A port that is not there is named as the operator knows it.
        open_port_panel(s);
        s.keys({"3", "Tab", "Enter"});  // the OK button
        EXPECT_TRUE(s.shows("Printer Port: LPT3"));
        EXPECT_EQ(read_file(cfg), "Default Printer Port: LPT3\r\n");
        s.keys({"M-r", "i"});
        EXPECT_TRUE(s.shows("LPT3"));
        EXPECT_TRUE(s.shows("Not Available"));
        s.key("Enter");
        EXPECT_TRUE(s.shows("no such port"));  // the reason follows, naming the setting
        s.key("Enter");
        ASSERT_TRUE(e2e::at_main_list(s));
        s.key("M-x");
        ASSERT_TRUE(s.ended());
    }
    {
        session s(in, o);  // the next run starts from the kept port
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT3"));
    }
    EXPECT_EQ(file_exists(shared_cfg), shared_existed);
    if (shared_existed) {
        EXPECT_EQ(read_file(shared_cfg), shared_before);
    }
}

// An installed program's folder cannot be written: the port is kept in the user's own
// AXT.CFG, which is read first from then on and kept up to date once it is there.
TEST(E2eOptions, PrinterPortSurvivesAProgramFolderThatCannotBeWritten) {
    const e2e::install in = e2e::make_install();
    const std::string user_cfg = in.root + "/config/axt/AXT.CFG";
    const std::string beside = in.prog + "/AXT.CFG";
    e2e::session_options o;
    o.env = {{"XDG_CONFIG_HOME", in.root + "/config"},
             {"AXT_LPT1", "none"},
             {"AXT_LPT2", "sim:" + in.path("radio.bin")},
             {"AXT_LPT3", "none"}};
    // A folder axt/ the user left open to others is closed before the copy goes in; the base
    // folder is the user's own affair.
    std::filesystem::create_directories(in.root + "/config/axt");
    for (const char* folder : {"/config", "/config/axt"})
        ASSERT_EQ(::chmod((in.root + folder).c_str(), 0777), 0);
    e2e::session_options read_only = o;
    // Permissions do not stop root: it gets a read-only view of the folder of its own.
    if (::geteuid() == 0) {
        if (std::system("unshare -m true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "running as root without unshare -m, the folder cannot be made read-only";
        read_only.launcher = "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && "
                             "mount -o remount,bind,ro \"$0\" && exec \"$@\"' " + in.prog;
    } else {
        ASSERT_EQ(::chmod(in.prog.c_str(), 0555), 0);
    }
    {
        session s(in, read_only);
        ASSERT_TRUE(e2e::at_main_list(s));
        open_port_panel(s);
        s.keys({"2", "Enter"});
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT2"));
        s.key("M-x");
        ASSERT_TRUE(s.ended());
    }
    ::chmod(in.prog.c_str(), 0755);
    EXPECT_FALSE(file_exists(beside));
    EXPECT_EQ(read_file(user_cfg), "Default Printer Port: LPT2\r\n");
    for (const auto& [folder, mode] : {std::pair{"/config", 0777u}, std::pair{"/config/axt", 0700u}}) {
        struct stat st {};
        ASSERT_EQ(::stat((in.root + folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << folder;
    }
    {
        session s(in, o);
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT2"));
        // Now the folder can be written: both copies take the choice.
        open_port_panel(s);
        s.keys({"3", "Enter"});
        ASSERT_TRUE(e2e::at_main_list(s));
        s.key("M-x");
        ASSERT_TRUE(s.ended());
    }
    EXPECT_EQ(read_file(beside), "Default Printer Port: LPT3\r\n");
    EXPECT_EQ(read_file(user_cfg), "Default Printer Port: LPT3\r\n");
    {
        session s(in, o);
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(s.shows("Printer Port: LPT3"));
    }
    std::filesystem::remove_all(in.root);
}

TEST(E2eOptions, DisplayAndProtectShowInStatusBoxAndAreNoUnsavedChange) {
    const e2e::install in = e2e::make_install();
    const std::string club =
        channel_file(true, true, {channel_row_text(0, "145.5000", " 00.0000", "None ", "None ")});
    write_file(in.path("CLUB.TXT"), club);
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"CLUB.TXT"};
    session s(in, o);
    ASSERT_TRUE(e2e::at_main_list(s));

    const std::string lcd = "Select LCD display option:";
    const std::string protect = "Select protect option:";
    struct change {
        const char* what;
        std::string panel;  // "l" or "r" in the Options menu
        std::string prompt;
        std::vector<std::string> keys;
        std::string status;
    };
    const std::vector<change> changes = {
        {"LCD display cancelled", "l", lcd, {"f", "Escape"}, "LCD Display: Channel  "},
        {"LCD display by its letter", "l", lcd, {"f", "Enter"}, "LCD Display: Frequency"},
        {"LCD display by Alt", "l", lcd, {"M-c", "Enter"}, "LCD Display: Channel  "},
        {"protect cancelled by the button", "r", protect, {"n", "Tab", "Tab", "Enter"},
         "Protect: Yes"},
        {"protect", "r", protect, {"n", "Enter"}, "Protect: No "},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        s.keys({"M-o", c.panel});
        ASSERT_TRUE(s.shows(c.prompt));
        s.keys(c.keys);
        ASSERT_TRUE(s.hides(c.prompt));
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_NE(s.screen().find(c.status), std::string::npos);
    }
    s.key("M-x");  // the options are no change of the table: no question
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_EQ(read_file(in.path("CLUB.TXT")), club);
    EXPECT_FALSE(file_exists(in.prog + "/AXT.CFG"));
}

}  // namespace
