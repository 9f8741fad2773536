// What an operator's work survives: the program killed in the middle of a session, the
// terminal resized under a dialog, the radio failing in the middle of a transfer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <string>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::read_file;
using testing_support::write_file;

const std::string club = e2e::channel_file(
    "Channel", "Yes",
    {e2e::channel_row(0, "145.5000", " 00.0000", "None ", "None "),
     e2e::channel_row(25, "145.6250", "-00.6000", "Tone ", " 88.5"),
     e2e::channel_row(45, "446.0125", " 00.0000", "T/TSQ", "123.0"),
     e2e::channel_row(75, "439.1000", "-07.6000", "T/TSQ", "100.0")});

// Only the mode lines of `stty -a`: what a shell needs back (echo, canonical input and the
// rest), without the size and speed.
std::string tty_modes(const std::string& stty) {
    const std::size_t at = stty.find('\n');
    return at == std::string::npos ? "" : stty.substr(at + 1);
}

class E2eKilled : public ::testing::TestWithParam<int> {};

TEST_P(E2eKilled, TerminalComesBackAndTheFileIsUntouched) {
    const int sig = GetParam();
    const e2e::install in = e2e::make_install();
    write_file(in.path("CLUB.TXT"), club);
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"CLUB.TXT"};
    o.before = "stty -a > before.txt";
    o.after = "stty -a > after.txt";
    session s(in, o);
    ASSERT_TRUE(s.shows("\u2500CLUB.TXT\u2500"));
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_EQ(s.tmux_format("#{alternate_on}"), "1");

    // Unsaved work in memory and the edit panel open when the signal comes.
    s.key("Delete");
    ASSERT_TRUE(s.shows("Blank Channel?"));
    s.key("y");
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("Enter");
    ASSERT_TRUE(s.shows("Channel Number: 000"));

    const int pid = s.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    ASSERT_TRUE(s.ended());
    EXPECT_NE(s.exit_status(), 0);
    if (sig == SIGTERM || sig == SIGHUP) {
        EXPECT_EQ(s.exit_status(), 128 + sig);  // ended by the signal itself
    }

    EXPECT_EQ(s.tmux_format("#{alternate_on}"), "0");  // back on the normal screen
    EXPECT_EQ(s.tmux_format("#{cursor_flag}"), "1");   // cursor visible
    EXPECT_EQ(s.screen().find("Channel Number:"), std::string::npos);
    const std::string before = read_file(in.path("before.txt"));
    const std::string after = read_file(in.path("after.txt"));
    ASSERT_NE(before.find(" icanon"), std::string::npos);
    EXPECT_EQ(tty_modes(after), tty_modes(before));
    EXPECT_NE(after.find(" echo "), std::string::npos);
    EXPECT_NE(after.find(" icanon "), std::string::npos);
    EXPECT_EQ(read_file(in.path("CLUB.TXT")), club);
}

INSTANTIATE_TEST_SUITE_P(Signals, E2eKilled, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const auto& info) {
                             switch (info.param) {
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGHUP: return std::string("SIGHUP");
                             case SIGSEGV: return std::string("SIGSEGV");
                             default: return std::string("SIGABRT");
                             }
                         });

// A terminal made too small under a dialog asks to be enlarged; made large again it shows
// the dialog exactly as it was, and the dialog still works.
TEST(E2eResized, DialogsComeBackWhole) {
    const e2e::install in = e2e::make_install();
    write_file(in.path("CLUB.TXT"), club);
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"CLUB.TXT"};
    session s(in, o);
    ASSERT_TRUE(e2e::at_main_list(s));

    struct dialog {
        const char* what;
        std::vector<std::string> open;
        std::string shows;
        std::vector<std::string> close;
    };
    const std::vector<dialog> dialogs = {
        {"edit panel", {"Enter"}, "Channel Number: 000", {"Escape"}},
        {"question", {"Delete"}, "Blank Channel?", {"n"}},
        {"menu", {"M-r"}, "Read all channels from the radio", {"Escape"}},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        s.keys(d.open);
        ASSERT_TRUE(s.shows(d.shows));
        const std::string whole = s.screen();
        s.resize(70, 20);
        EXPECT_TRUE(s.shows("Please enlarge the terminal to 80 x 25."));
        s.resize(79, 25);  // one column short is still too small
        EXPECT_TRUE(s.shows("Please enlarge the terminal to 80 x 25."));
        s.resize(80, 25);
        EXPECT_TRUE(s.hides("Please enlarge"));
        EXPECT_TRUE(s.shows(d.shows));
        EXPECT_TRUE(s.shows_exactly(whole));
        s.keys(d.close);
        ASSERT_TRUE(e2e::at_main_list(s));
    }
    EXPECT_NE(s.list_row(3).find("145.5000"), std::string::npos);
    s.key("M-x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
}

// The radio stops answering in the middle of a transfer: its block 5 (channels 40 to 59)
// never acknowledges, while the information block and the capacity probe of the other
// blocks do. The simulator has no option that pulls the plug after a number of bytes.
class E2eRadioFails : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(in_.path("CLUB.TXT"), club);
        write_file(in_.path("radio.bin"), fresh_);
    }
    using session_ptr = std::unique_ptr<session>;
    session_ptr start(const std::string& lpt1, const std::vector<std::string>& args,
                      bool virtual_clock = true) {
        e2e::session_options o;
        o.virtual_clock = virtual_clock;
        o.env = {{"AXT_LPT1", lpt1}};
        o.args = args;
        return std::make_unique<session>(in_, o);
    }
    // The radio image a healthy radio ends with after writing CLUB.TXT.
    std::string healthy_write() {
        const std::string path = in_.path("healthy.bin");
        write_file(path, fresh_);
        auto s = start("sim:" + path, {"CLUB.TXT"});
        EXPECT_TRUE(e2e::at_main_list(*s));
        s->keys({"M-r", "w"});
        EXPECT_TRUE(s->shows("WRITE"));
        EXPECT_TRUE(e2e::at_main_list(*s, 20000));
        return read_file(path);
    }

    e2e::install in_ = e2e::make_install();
    const std::string fresh_ = e2e::fresh_radio(2048);
};

TEST_F(E2eRadioFails, InTheMiddleOfAWrite) {
    const std::string healthy = healthy_write();
    ASSERT_NE(healthy, fresh_);

    auto s = start("sim:" + in_.path("radio.bin") + ",blocks=3467", {"CLUB.TXT"});
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    ASSERT_TRUE(s->shows("Write Operation Failed; Channel 40"));
    EXPECT_NE(s->screen().find("WRITE"), std::string::npos);  // the progress underneath
    s->key("Enter");
    ASSERT_TRUE(e2e::at_main_list(*s));
    EXPECT_EQ(s->screen().find("Resetting Radio"), std::string::npos);
    // Nothing of the table is lost: channel 0 still on screen, the file as it was.
    EXPECT_NE(s->list_row(3).find("145.5000"), std::string::npos);
    s->key("M-x");  // a Write changes nothing that needs saving
    ASSERT_TRUE(s->ended());
    EXPECT_EQ(read_file(in_.path("CLUB.TXT")), club);

    // Channels 0 to 39 and the information block as a healthy radio took them; the rest
    // of the radio as it was.
    const std::string image = read_file(in_.path("radio.bin"));
    ASSERT_EQ(image.size(), fresh_.size());
    EXPECT_EQ(image.substr(0, 0x500), healthy.substr(0, 0x500));
    EXPECT_EQ(image.substr(0x500), fresh_.substr(0x500));
}

TEST_F(E2eRadioFails, InTheMiddleOfARead) {
    const std::string programmed = healthy_write();
    write_file(in_.path("radio.bin"), programmed);

    auto s = start("sim:" + in_.path("radio.bin") + ",blocks=3467", {"CLUB.TXT"});
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "r"});  // the opened table is saved: no question
    ASSERT_TRUE(s->shows("Read Operation Failed; Channel 40"));
    EXPECT_NE(s->screen().find("READ"), std::string::npos);
    s->key("Enter");
    ASSERT_TRUE(e2e::at_main_list(*s));
    // A read that failed leaves a blank table, not half a radio.
    const std::string blank_columns =
        e2e::as_shown(e2e::channel_row(0, "        ", "        ", "     ", "     ")).substr(8);
    for (int row = 3; row <= 11; ++row) EXPECT_EQ(s->list_row(row).substr(8), blank_columns);
    EXPECT_EQ(read_file(in_.path("radio.bin")), programmed);
    EXPECT_EQ(read_file(in_.path("CLUB.TXT")), club);
}

// The operator stops a Write with a key: the key goes no further than the Write, the radio
// keeps what was written so far and nothing after it.
TEST_F(E2eRadioFails, StoppedByTheOperator) {
    const std::string small = e2e::fresh_radio(1024);
    write_file(in_.path("radio.bin"), small);
    write_file(in_.path("LAST.TXT"),
               e2e::channel_file("Frequency", "No",
                                 {e2e::channel_row(0, "145.5000", " 00.0000", "None ", "None "),
                                  e2e::channel_row(19, "145.6250", "-00.6000", "Tone ",
                                                   " 88.5")}));
    auto s = start("sim:" + in_.path("radio.bin"), {"LAST.TXT"}, false);
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    ASSERT_TRUE(s->shows("Writing Channel 00", 10000));
    s->key("Enter");  // in the main list it would open the edit panel
    ASSERT_TRUE(e2e::at_main_list(*s, 3000));
    // A key that leaked to the main list would open the edit panel a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(e2e::at_main_list(*s, 0));
    EXPECT_EQ(s->screen().find("Channel Number:"), std::string::npos);
    EXPECT_EQ(s->screen().find("Resetting Radio"), std::string::npos);
    s->key("M-x");
    ASSERT_TRUE(s->ended());

    const std::string image = read_file(in_.path("radio.bin"));
    ASSERT_EQ(image.size(), small.size());
    EXPECT_EQ(image.substr(0x300, 3), std::string("\xA5\x00\x00", 3));
    EXPECT_NE(image.substr(0x330, 8), small.substr(0x330, 8));  // channel 0 written
    EXPECT_EQ(image.substr(0x3C8), small.substr(0x3C8));       // channel 19 never reached
    EXPECT_EQ(image.substr(0, 0x300), small.substr(0, 0x300));
}

// The program killed in the middle of a Write: every record is either still as it was or
// as a whole Write leaves it, but the one in flight; nothing outside the records moves.
TEST_F(E2eRadioFails, KilledInTheMiddleOfAWrite) {
    const std::string healthy = healthy_write();
    auto s = start("sim:" + in_.path("radio.bin"), {"CLUB.TXT"}, false);
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    ASSERT_TRUE(s->shows("Writing Channel 01", 10000));
    const int pid = s->program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(s->ended());
    EXPECT_EQ(s->tmux_format("#{alternate_on}"), "0");
    EXPECT_EQ(read_file(in_.path("CLUB.TXT")), club);

    const std::string image = read_file(in_.path("radio.bin"));
    ASSERT_EQ(image.size(), fresh_.size());
    EXPECT_EQ(image.substr(0x300, 16), healthy.substr(0x300, 16));
    int in_flight = 0, written = 0;
    for (std::size_t block = 3; block < 8; ++block)
        for (std::size_t place = 0; place < 20; ++place) {
            const std::size_t at = block * 256 + 0x30 + 8 * place;
            if (image.compare(at, 8, healthy, at, 8) == 0) ++written;
            else if (image.compare(at, 8, fresh_, at, 8) != 0) ++in_flight;
        }
    EXPECT_LE(in_flight, 1);
    EXPECT_GE(written, 10);
    EXPECT_LT(written, 100);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::size_t place = i % 256;
        const bool record = i >= 0x300 && place >= 0x30 && place < 0xD0;
        const bool info = i >= 0x300 && i < 0x310;
        if (!record && !info) {
            ASSERT_EQ(image[i], fresh_[i]) << "radio byte " << i;
        }
    }
}

TEST_F(E2eRadioFails, UnpluggedOrFlaky) {
    {
        auto s = start("sim:" + in_.path("radio.bin") + ",unplugged", {"CLUB.TXT"});
        ASSERT_TRUE(e2e::at_main_list(*s));
        for (const char* command : {"w", "r", "i"}) {
            SCOPED_TRACE(command);
            s->keys({"M-r", command});
            ASSERT_TRUE(s->shows("The Unit is Not Responding"));
            s->key("Enter");
            ASSERT_TRUE(e2e::at_main_list(*s));
            EXPECT_NE(s->list_row(3).find("145.5000"), std::string::npos);
        }
    }
    EXPECT_EQ(read_file(in_.path("radio.bin")), fresh_);

    // A transaction now and then that goes unanswered is retried; the radio ends up as a
    // healthy one does.
    const std::string healthy = healthy_write();
    auto s = start("sim:" + in_.path("radio.bin") + ",flaky=97", {"CLUB.TXT"});
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    ASSERT_TRUE(s->shows("WRITE"));
    ASSERT_TRUE(e2e::at_main_list(*s, 20000));
    EXPECT_EQ(s->screen().find("Failed"), std::string::npos);
    EXPECT_EQ(read_file(in_.path("radio.bin")), healthy);
}

}  // namespace
