// Two instances of the program at once, on one radio: the port belongs to whichever runs a
// radio command, for the length of that command only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

class E2eTwoPrograms : public ::testing::Test {
protected:
    void TearDown() override {
        std::filesystem::remove_all(in_.root);
        if (!second_dir_.empty()) std::filesystem::remove_all(second_dir_);
    }
    // The second program, in the scripted terminal, on the same radio.
    testing_support::run_result second(const std::string& keys) {
        if (second_dir_.empty()) second_dir_ = testing_support::make_temp_dir();
        testing_support::run_options o;
        o.cwd = second_dir_;
        o.keys = keys;
        o.env = {{"AXT_LPT1", "sim:" + radio_}, {"AXT_TEST_CLOCK", "1"}};
        return testing_support::run_program(o);
    }

    e2e::install in_ = e2e::make_install();
    std::string radio_ = in_.path("radio.bin");
    std::string second_dir_;
};

TEST_F(E2eTwoPrograms, TheRadioInUseIsRefusedUntilTheCommandEnds) {
    write_file(radio_, e2e::fresh_radio(2048));
    write_file(in_.path("CLUB.TXT"),
               e2e::channel_file("Channel", "Yes",
                                 {e2e::channel_row(0, "145.5000", " 00.0000", "None ", "None ")}));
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

}  // namespace
