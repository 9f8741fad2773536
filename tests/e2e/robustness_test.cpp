// What an operator's work survives: the program killed in the middle of a session, the
// terminal resized under a dialog, the radio failing in the middle of a transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <csignal>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

const std::string club = channel_file(
    true, true,
    {channel_row_text(0, "145.5000", " 00.0000", "None ", "None "),
     channel_row_text(25, "145.6250", "-00.6000", "Tone ", " 88.5"),
     channel_row_text(45, "446.0125", " 00.0000", "T/TSQ", "123.0"),
     channel_row_text(75, "439.1000", "-07.6000", "T/TSQ", "100.0")});

// Only the mode lines of `stty -a`: what a shell needs back (echo, canonical input and the
// rest), without the size and speed.
std::string tty_modes(const std::string& stty) {
    const std::size_t at = stty.find('\n');
    return at == std::string::npos ? "" : stty.substr(at + 1);
}

class E2eKilled : public ::testing::TestWithParam<int> {};

TEST_P(E2eKilled, TerminalComesBackAndFileIsUntouched) {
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

// A file-size limit (ulimit -f) smaller than the table: the save fails as on a full disk, the
// old file and the terminal stay, no temporary file is left, and the program goes on.
TEST(E2eFileSizeLimit, ASaveThatDoesNotFitKeepsTheOldFileAndProgram) {
    const e2e::install in = e2e::make_install();
    std::vector<std::string> rows;
    for (int n = 0; n < 60; ++n)
        rows.push_back(channel_row_text(n, "145.5000", " 00.0000", "None ", "None "));
    const std::string big = channel_file(true, true, rows);  // about 3 KB
    write_file(in.path("CLUB.TXT"), big);
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"CLUB.TXT"};
    o.before = "stty -a > tty.before; ulimit -f 2";  // 1 KB in the shell's 512-byte blocks
    o.after = "stty -a > tty.after";
    session s(in, o);
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("Delete");
    ASSERT_TRUE(s.shows("Blank Channel?"));
    s.key("y");
    ASSERT_TRUE(e2e::at_main_list(s));
    s.key("F2");
    ASSERT_TRUE(s.shows("File Exists.  Overwrite?"));
    s.key("y");
    ASSERT_TRUE(s.shows("Error Writing File; File Not Saved"));
    s.key("Enter");
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_EQ(read_file(in.path("CLUB.TXT")), big);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(in.work))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CLUB.TXT", "clock.dat", "tty.before"}));

    s.key("M-x");  // still unsaved
    ASSERT_TRUE(s.shows("Channel Table Not Saved.  Are You Sure?"));
    s.key("y");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_EQ(tty_modes(read_file(in.path("tty.after"))),
              tty_modes(read_file(in.path("tty.before"))));
    std::filesystem::remove_all(in.root);
}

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

// The radio stops answering in the middle of a transfer: the cable comes off after a number
// of start conditions (unplug_after), or its block 5 (channels 40 to 59) never acknowledges
// while the information block and the capacity probe of the other blocks do.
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
        EXPECT_TRUE(s->showed("WRITE"));  // the window may be gone before a look
        EXPECT_TRUE(e2e::at_main_list(*s, 20000));
        return read_file(path);
    }

    e2e::install in_ = e2e::make_install();
    const std::string fresh_ = fresh_radio_image(2048);
};

TEST_F(E2eRadioFails, InTheMiddleOfAWrite) {
    const std::string healthy = healthy_write();
    ASSERT_NE(healthy, fresh_);

    // The 100-channel radio opens in 38 starts, its backup takes 256, the information block
    // 48 and each channel 24: the cable comes off as channel 40 begins.
    constexpr int channel_40 = 38 + 256 + 48 + 40 * 24;
    auto s = start("sim:" + in_.path("radio.bin") + ",unplug_after=" + std::to_string(channel_40),
                   {"CLUB.TXT"});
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
        e2e::as_shown(channel_row_text(0, "        ", "        ", "     ", "     ")).substr(8);
    for (int row = 3; row <= 11; ++row) EXPECT_EQ(s->list_row(row).substr(8), blank_columns);
    EXPECT_EQ(read_file(in_.path("radio.bin")), programmed);
    EXPECT_EQ(read_file(in_.path("CLUB.TXT")), club);
}

// The operator stops a Write with a key: the key goes no further than the Write, the radio
// keeps what was written so far and nothing after it. The radio has 100 channels, so that
// at the real clock its Write lasts about ten seconds: the key comes in the middle of it even
// when the test's side of the terminal stalls for a few seconds on a loaded machine.
TEST_F(E2eRadioFails, StoppedByTheOperator) {
    write_file(in_.path("LAST.TXT"),
               channel_file(false, false,
                            {channel_row_text(0, "145.5000", " 00.0000", "None ", "None "),
                             channel_row_text(99, "145.6250", "-00.6000", "Tone ", " 88.5")}));
    auto s = start("sim:" + in_.path("radio.bin"), {"LAST.TXT"}, false);
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    ASSERT_TRUE(s->shows("Writing Channel 00", 10000));
    s->key("Enter");  // in the main list it would open the edit panel
    ASSERT_TRUE(e2e::at_main_list(*s, 3000));
    // A key that leaked to the main list would be taken before the next one: once the Help
    // menu has opened and closed again, a leaked Enter has had its edit panel drawn.
    s->key("M-h");
    ASSERT_TRUE(s->shows("Table of Contents"));
    s->esc();
    ASSERT_TRUE(e2e::at_main_list(*s));
    EXPECT_EQ(s->drawn().find("Channel Number:"), std::string::npos);
    EXPECT_EQ(s->screen().find("Resetting Radio"), std::string::npos);
    s->key("M-x");
    ASSERT_TRUE(s->ended());

    const std::string image = read_file(in_.path("radio.bin"));
    ASSERT_EQ(image.size(), fresh_.size());
    const auto last = static_cast<std::size_t>(testing_support::record_address(99));
    EXPECT_EQ(image.substr(0x300, 3), std::string("\xA5\x00\x00", 3));
    EXPECT_NE(image.substr(0x330, 8), fresh_.substr(0x330, 8));  // channel 0 written
    EXPECT_EQ(image.substr(last), fresh_.substr(last));         // channel 99 never reached
    EXPECT_EQ(image.substr(0, 0x300), fresh_.substr(0, 0x300));
}

// A signal that would end the program, sent while a Write is moving the bytes of one
// record: the record in flight is finished, the command stops at that boundary as a key
// stops it, the terminal comes back and the program ends as the signal ends it. Every record
// of the radio is then whole, either as it was or as the Write leaves it.
struct signal_point {
    const char* name;
    int sig;
    int record;    // the signal follows the store of this record's byte...
    int byte;      // ...of this place in it (0..7)
};

void PrintTo(const signal_point& p, std::ostream* os) { *os << p.name; }

class E2eSignalled : public ::testing::TestWithParam<signal_point> {
protected:
    static constexpr int channels = 20;  // a 1024-byte radio
    static std::string table(bool second) {
        std::vector<std::string> rows;
        for (int n = 0; n < channels; ++n) {
            char frequency[16];
            std::snprintf(frequency, sizeof frequency, "%03d.%04d", second ? 439 : 145,
                          second ? 1250 + 125 * n : 5000 + 250 * n);
            rows.push_back(second ? channel_row_text(n, frequency, "-07.6000", "T/TSQ", "100.0")
                                  : channel_row_text(n, frequency, " 00.0000", "None ", "None "));
        }
        return channel_file(!second, !second, rows);
    }
    void TearDown() override { std::filesystem::remove_all(in_.root); }

    std::unique_ptr<session> start(const std::string& radio, const char* file,
                                   bool virtual_clock) {
        e2e::session_options o;
        o.virtual_clock = virtual_clock;
        o.env = {{"AXT_LPT1", "sim:" + radio}};
        o.args = {file};
        return std::make_unique<session>(in_, o);
    }
    // The radio as a whole Write of one of the two tables leaves it.
    std::string written(const char* file) {
        const std::string path = in_.path("whole.bin");
        write_file(path, fresh_radio_image(1024));
        auto s = start(path, file, true);
        EXPECT_TRUE(e2e::at_main_list(*s));
        s->keys({"M-r", "w"});
        EXPECT_TRUE(s->showed("WRITE"));  // the window may be gone before a look
        EXPECT_TRUE(e2e::at_main_list(*s, 20000));
        s->key("M-x");
        EXPECT_TRUE(s->ended());
        return read_file(path);
    }
    static std::size_t record_at(int n) { return 0x330 + 8 * static_cast<std::size_t>(n); }

    e2e::install in_ = e2e::make_install();
};

TEST_P(E2eSignalled, NoRecordIsHalfWritten) {
    const signal_point p = GetParam();
    write_file(in_.path("OLD.TXT"), table(false));
    write_file(in_.path("NEW.TXT"), table(true));
    const std::string old_radio = written("OLD.TXT");
    const std::string new_radio = written("NEW.TXT");
    ASSERT_EQ(old_radio.size(), 1024u);
    // The two differ in every byte of every record but the one that is always 0, so a torn
    // record shows, and so does the byte the signal waits for.
    for (int n = 0; n < channels; ++n)
        for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u, 7u})
            ASSERT_NE(old_radio[record_at(n) + i], new_radio[record_at(n) + i]) << n << " " << i;

    const std::string radio = in_.path("radio.bin");
    // The old radio, written with the new table.
    write_file(radio, old_radio);
    auto s = start(radio, "NEW.TXT", false);
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    const int pid = s->program_pid();
    ASSERT_GT(pid, 0);
    // Waits for the byte to be stored: the image is written through byte by byte.
    const std::size_t at = record_at(p.record) + static_cast<std::size_t>(p.byte);
    bool stored = false;
    for (int tries = 0; tries < 20000 && !stored; ++tries) {
        stored = read_file(radio)[at] == new_radio[at];
        if (!stored) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(stored) << "the Write never reached record " << p.record;
    ASSERT_EQ(::kill(pid, p.sig), 0);
    ASSERT_TRUE(s->ended(5000)) << "the program went on after the signal";
    EXPECT_EQ(s->exit_status(), 128 + p.sig);
    EXPECT_EQ(s->tmux_format("#{alternate_on}"), "0");

    const std::string image = read_file(radio);
    ASSERT_EQ(image.size(), old_radio.size());
    // The records written form a run from channel 0 that reaches the one in flight.
    int whole_new = 0;
    bool old_seen = false;
    for (int n = 0; n < channels; ++n) {
        const bool is_new = image.compare(record_at(n), 8, new_radio, record_at(n), 8) == 0;
        const bool is_old = image.compare(record_at(n), 8, old_radio, record_at(n), 8) == 0;
        EXPECT_TRUE(is_new || is_old) << "record " << n << " is half written";
        EXPECT_FALSE(is_new && old_seen) << "record " << n << " written after one left out";
        if (is_new) ++whole_new;
        if (is_old) old_seen = true;
    }
    EXPECT_GT(whole_new, p.record);
    EXPECT_EQ(image.substr(0x300, 16), new_radio.substr(0x300, 16));
    for (std::size_t i = 0; i < image.size(); ++i) {
        const bool record = i >= record_at(0) && i < record_at(channels);
        if (!record && (i < 0x300 || i >= 0x310)) {
            ASSERT_EQ(image[i], old_radio[i]) << "radio byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, E2eSignalled,
    ::testing::Values(signal_point{"TermFirstByte", SIGTERM, 0, 0},
                      signal_point{"HupFirstRecord", SIGHUP, 0, 5},
                      signal_point{"IntFourthRecord", SIGINT, 3, 2},
                      signal_point{"TermEighthRecord", SIGTERM, 7, 6},
                      signal_point{"HupTwelfthRecord", SIGHUP, 11, 1},
                      signal_point{"IntSixteenthRecord", SIGINT, 15, 4},
                      signal_point{"TermLastRecord", SIGTERM, 19, 2},
                      signal_point{"PipeNinthRecord", SIGPIPE, 8, 7}),
    [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_TRUE(s->showed("WRITE"));  // the window may be gone before a look
    ASSERT_TRUE(e2e::at_main_list(*s, 20000));
    EXPECT_EQ(s->screen().find("Failed"), std::string::npos);
    EXPECT_EQ(read_file(in_.path("radio.bin")), healthy);
}

}  // namespace
