// axt's Write held to the allowed bands: the operator's Write in the real program under tmux,
// judged by the box it shows, the radio's image and the backup folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

// Has the real program Write one table under different bands files and compares the radio file
// with the image it started from. The table stays the same, so the text given to put_bands() alone
// decides the outcome; it is put in place before the program starts. Channel 0 stays on 145.5000,
// inside the bands of each test, which leaves channel 12 to decide.
class E2eBands : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(radio_, before_);
        // Channel 12 transmits on 148.6000, outside 144-148.
        write_file(in_.path("CLUB.TXT"),
                   channel_file(true, true,
                                {channel_row_text(0, "145.5000", " 00.0000", "None ", "None "),
                                 channel_row_text(12, "148.0000", "+00.6000", "Tone", " 88.5")}));
    }
    void TearDown() override { fs::remove_all(in_.root); }

    void put_bands(const std::string& text) const {
        fs::create_directories(in_.root + "/config/axt");
        write_file(in_.root + "/config/axt/bands", text);
    }
    std::unique_ptr<e2e::session> start() const {
        e2e::session_options o;
        o.env = {{"AXT_LPT1", "sim:" + radio_}};
        o.args = {"CLUB.TXT"};
        return std::make_unique<e2e::session>(in_, o);
    }
    // A Write that shows the box and writes nothing, not even a backup.
    void expect_refused(const std::string& box) const {
        auto s = start();
        // An ASSERT that fails here leaves only this helper, not the test that called it, so code
        // added after the call would still run.
        ASSERT_TRUE(e2e::at_main_list(*s));
        s->keys({"M-r", "w"});
        EXPECT_TRUE(s->shows(box));
        s->key("Enter");
        ASSERT_TRUE(e2e::at_main_list(*s));
        EXPECT_EQ(s->drawn().find("Saving Radio Backup"), std::string::npos);
        EXPECT_EQ(s->drawn().find("Writing Channel"), std::string::npos);
        s->key("M-x");
        ASSERT_TRUE(s->ended());
        EXPECT_TRUE(read_file(radio_) == before_) << "not one byte was written";
        // Even an empty backup folder fails this: the bands have to be checked before the backup
        // is begun, not just before the radio is written.
        EXPECT_FALSE(fs::exists(in_.root + "/data/axt/backups"));
    }

    e2e::install in_ = e2e::make_install();
    std::string radio_ = in_.path("radio.bin");
    std::string before_ = fresh_radio_image(1024);
};

TEST_F(E2eBands, AWriteOutsideTheBandsIsRefusedBeforeItsFirstByte) {
    put_bands("# 2 m only\n144-148\n");
    expect_refused("Channel 12 Transmits Outside The Allowed Bands; Radio Not Written");
}

TEST_F(E2eBands, AMalformedBandsFileStopsTheWriteToo) {
    // The second line ends in a letter O, not a zero. The first line alone would already refuse
    // channel 12, so the different box text shows that the file is rejected as a whole and the bad
    // line is not skipped.
    put_bands("144-148\n430-44O\n");
    expect_refused("Cannot Use The Allowed Bands File; Radio Not Written");
}

TEST_F(E2eBands, ATableInsideTheBandsIsWritten) {
    // Channel 12 transmits on 148.0000 + 0.6000 = 148.6000, exactly the upper edge given here, so
    // this also holds the edge itself to be allowed.
    put_bands("144-148.6\n");
    auto s = start();
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    EXPECT_TRUE(s->showed("Writing Channel"));
    ASSERT_TRUE(e2e::at_main_list(*s, 20000));
    s->key("M-x");
    ASSERT_TRUE(s->ended());
    EXPECT_NE(read_file(radio_), before_);
}

}  // namespace
