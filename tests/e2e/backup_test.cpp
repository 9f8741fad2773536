// The backup a Write saves before it overwrites anything: the operator's Write in the real
// program, judged by the radio's image and the files in the backup folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::channel_file;
using testing_support::channel_row_text;
using testing_support::fresh_radio_image;
using testing_support::read_file;
using testing_support::write_file;

// Runs the real program on a temporary install whose printer port is a file standing in for the
// radio, and has it Write the table it opened. A test that needs the data folder spoiled does that
// before start(), then drives the menus by keys and reads the radio file only once the program has
// ended. The image in before_ is the yardstick: a backup has to equal it, and so does the radio
// file after a refused Write.
class E2eBackup : public ::testing::Test {
protected:
    void SetUp() override {
        // Something a Write would never put there, so the backup shows it kept all it found.
        before_ = fresh_radio_image(2048);
        before_[0x100] = '\x42';
        // Offset 7FF is the last of the image's 2048 bytes, so a backup cut short anywhere would
        // not compare equal.
        before_[0x7FF] = '\x17';
        write_file(radio_, before_);
        write_file(in_.path("CLUB.TXT"),
                   channel_file(true, true,
                                {channel_row_text(0, "145.5000", " 00.0000", "None ", "None "),
                                 channel_row_text(99, "446.0125", "-05.0000", "T/TSQ", "100.0")}));
    }
    void TearDown() override { fs::remove_all(in_.root); }

    std::unique_ptr<e2e::session> start() {
        e2e::session_options o;
        o.env = {{"AXT_LPT1", "sim:" + radio_}};
        o.args = {"CLUB.TXT"};
        return std::make_unique<e2e::session>(in_, o);
    }
    std::vector<std::string> backups() const {
        std::vector<std::string> names;
        // A missing folder counts as no backups, where directory_iterator would throw. The order
        // of the names is unspecified, so check the count before taking one by index.
        if (!fs::is_directory(folder_)) return names;
        for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().string());
        return names;
    }

    // Stays ahead of radio_ and folder_, which are built from it: members are initialised in the
    // order they are declared.
    e2e::install in_ = e2e::make_install();
    std::string radio_ = in_.path("radio.bin");
    std::string folder_ = in_.root + "/data/axt/backups";
    std::string before_;
};

TEST_F(E2eBackup, AWriteFirstSavesWhatTheRadioHeld) {
    auto s = start();
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    EXPECT_TRUE(s->showed("Saving Radio Backup ..."));  // gone once the first channel is written
    ASSERT_TRUE(e2e::at_main_list(*s, 20000));
    s->key("M-x");
    ASSERT_TRUE(s->ended());

    EXPECT_NE(read_file(radio_), before_) << "the Write went ahead";
    const auto files = backups();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(read_file(files[0]) == before_) << "the backup is the image from before";
    // The time of the run is not known here, so only the length is compared: 8 + 1 + 6 + 4 = 19
    // characters.
    EXPECT_EQ(fs::path(files[0]).filename().string().size(), std::string("YYYYMMDD-HHMMSS.bin").size());
    for (const std::string& folder : {in_.root + "/data/axt", folder_}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(E2eBackup, ABackupThatCannotBeSavedStopsTheWriteBeforeAnyByte) {
    // A regular file in a parent folder's place stops anything being made below it, for root as
    // well, which taking away permissions would not.
    write_file(in_.root + "/data", "a file where the folder would be made");
    auto s = start();
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    EXPECT_TRUE(s->shows("Cannot Save Radio Backup; Radio Not Written"));
    s->key("Enter");
    ASSERT_TRUE(e2e::at_main_list(*s));
    EXPECT_FALSE(s->screen().find("Writing Channel") != std::string::npos);
    s->key("M-x");
    ASSERT_TRUE(s->ended());
    EXPECT_TRUE(read_file(radio_) == before_) << "not one byte was written";
}

TEST_F(E2eBackup, ABackupsFolderOfAnotherUserStopsTheWriteBeforeAnyByte) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plain user cannot make a folder that another user owns; run as root";
    fs::create_directories(folder_);
    // Root can write here whoever owns the folder, so the refusal has to come from looking at the
    // owner, not from a failed write.
    ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
    auto s = start();
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->keys({"M-r", "w"});
    EXPECT_TRUE(s->shows("Cannot Save Radio Backup; Radio Not Written"));
    s->key("Enter");
    ASSERT_TRUE(e2e::at_main_list(*s));
    s->key("M-x");
    ASSERT_TRUE(s->ended());
    EXPECT_TRUE(read_file(radio_) == before_) << "not one byte was written";
    EXPECT_TRUE(backups().empty());
}

}  // namespace
