// Two instances of the program at once, on one radio: the port belongs to whichever runs a
// radio command, for the length of that command only. On one channel file: a save over the
// other's work is asked about first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

class E2eTwoPrograms : public ::testing::Test {
protected:
    void TearDown() override {
        std::filesystem::remove_all(in_.root);
        if (!second_dir_.empty()) std::filesystem::remove_all(second_dir_);
    }
    // The second program, in the scripted terminal, on the same radio; in a folder of its own
    // unless told.
    testing_support::run_result second(const std::string& keys, std::vector<std::string> args = {},
                                       std::string cwd = {}) {
        if (cwd.empty()) {
            if (second_dir_.empty()) second_dir_ = testing_support::make_temp_dir();
            cwd = second_dir_;
        }
        testing_support::run_options o;
        o.cwd = cwd;
        o.args = std::move(args);
        o.keys = keys;
        o.env = {{"AXT_LPT1", "sim:" + radio_}, {"AXT_TEST_CLOCK", "1"}};
        return testing_support::run_program(o);
    }

    e2e::install in_ = e2e::make_install();
    std::string radio_ = in_.path("radio.bin");
    std::string second_dir_;
};

TEST_F(E2eTwoPrograms, TheRadioInUseIsRefusedUntilTheCommandEnds) {
    write_file(radio_, fresh_radio_image(2048));
    write_file(in_.path("CLUB.TXT"),
               channel_file(true, true,
                            {channel_row_text(0, "145.5000", " 00.0000", "None ", "None ")}));
    e2e::session_options o;
    o.virtual_clock = false;  // a Write of 100 channels that lasts
    o.env = {{"AXT_LPT1", "sim:" + radio_}};
    o.args = {"CLUB.TXT"};
    e2e::session first(in_, o);
    ASSERT_TRUE(e2e::at_main_list(first));
    first.keys({"M-r", "w"});
    ASSERT_TRUE(first.shows("Writing Channel 00", 10000));

    const std::string before = read_file(radio_);
    const auto refused = second("A-r w {dump} Enter {dump} Enter {dump} A-x");
    ASSERT_GE(refused.dumps.size(), 3u) << refused.err;
    EXPECT_TRUE(refused.dumps[0].contains("Printer Port LPT1 Is Not Available"))
        << refused.dumps[0].all();
    EXPECT_TRUE(refused.dumps[1].contains("radio.bin: in use by another program"))
        << refused.dumps[1].all();
    EXPECT_FALSE(refused.dumps[2].contains("Writing Channel"));
    EXPECT_TRUE(first.shows("Writing Channel"));  // the first goes on undisturbed

    first.key("Enter");  // stops the Write; the program itself stays
    ASSERT_TRUE(e2e::at_main_list(first));
    const std::string written = read_file(radio_);
    EXPECT_NE(written, before);

    const auto answered = second("A-r i {dump} Enter A-x");
    ASSERT_GE(answered.dumps.size(), 1u) << answered.err;
    EXPECT_TRUE(answered.dumps[0].contains("This radio has 100 channels."))
        << answered.dumps[0].all();
    EXPECT_EQ(read_file(radio_), written);
    first.key("M-x");
    EXPECT_TRUE(first.ended());
}

// The second program saves the file the first has open; the first's next save asks before it
// undoes that work, No keeps the second's file, and once the first has saved again the usual
// question is back.
TEST_F(E2eTwoPrograms, ASaveOverTheOtherProgramsWorkAsksFirst) {
    const std::string file = in_.path("CLUB.TXT");
    write_file(file, channel_file(true, true,
                                  {channel_row_text(0, "145.5000", " 00.0000", "None ", "None "),
                                   channel_row_text(1, "146.5200", " 00.0000", "None ", "None ")}));
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"CLUB.TXT"};
    e2e::session first(in_, o);
    ASSERT_TRUE(e2e::at_main_list(first));
    first.key("Delete");  // the first blanks channel 000
    ASSERT_TRUE(first.shows("Blank Channel?"));
    first.key("y");
    ASSERT_TRUE(e2e::at_main_list(first));

    const auto other = second("Down Del y F2 y A-x", {"CLUB.TXT"}, in_.work);  // blanks 001
    ASSERT_EQ(other.status, 0) << other.err;
    const std::string theirs = read_file(file);
    ASSERT_EQ(theirs.find("146.5200"), std::string::npos);
    ASSERT_NE(theirs.find("145.5000"), std::string::npos);

    constexpr const char* changed = "File Changed By Another Program.  Overwrite?";
    struct answer {
        const char* key;
        const char* question;
        bool replaced;
    };
    const answer answers[] = {
        {"n", changed, false},
        {"y", changed, true},
        {"n", "File Exists.  Overwrite?", false},  // the file is this program's own again
    };
    std::string before = theirs;
    for (const auto& a : answers) {
        SCOPED_TRACE(std::string(a.question) + " " + a.key);
        first.key("F2");
        ASSERT_TRUE(first.shows(a.question));
        first.key(a.key);
        ASSERT_TRUE(first.hides(a.question));
        ASSERT_TRUE(e2e::at_main_list(first));
        const std::string now = a.replaced ? e2e::file_changed(file, before) : read_file(file);
        EXPECT_EQ(now == before, !a.replaced);
        if (a.replaced) {
            EXPECT_EQ(now.find("145.5000"), std::string::npos);
            EXPECT_NE(now.find("146.5200"), std::string::npos);
        }
        before = now;
    }
    first.key("M-x");
    EXPECT_TRUE(first.ended());
}

}  // namespace
