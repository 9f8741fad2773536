// Every question the program asks an operator, answered both ways, in a real terminal.
#include <gtest/gtest.h>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;
using testing_support::file_exists;
using testing_support::read_file;

const std::string unsaved = "Channel Table Not Saved.  Are You Sure?";

// Puts a frequency into the selected channel (Enter accepts from the frequency field).
void fill_selected(session& s, const std::string& frequency) {
    s.key("Enter");
    ASSERT_TRUE(s.shows("Channel Number:"));
    s.text(frequency);
    s.key("Enter");
    ASSERT_TRUE(s.hides("Channel Number:"));
    ASSERT_TRUE(e2e::at_main_list(s));
}

// Sends the keys, expects the question, answers it and waits for it to go.
void ask(session& s, const std::vector<std::string>& keys, const std::string& question,
         const std::vector<std::string>& answer) {
    s.keys(keys);
    ASSERT_TRUE(s.shows(question));
    s.keys(answer);
    ASSERT_TRUE(s.hides(question));
}

class E2eQuestions : public ::testing::Test {
protected:
    void SetUp() override {
        env_.env = {{"AXT_LPT1", "sim:" + in_.path("radio.bin")}};
        s_ = std::make_unique<session>(in_, env_);
        ASSERT_TRUE(e2e::at_main_list(*s_));
        fill_selected(*s_, "146.5200");
    }
    bool row0_filled() const { return s_->list_row(3).find("146.5200") != std::string::npos; }

    e2e::install in_ = e2e::make_install();
    e2e::session_options env_;
    std::unique_ptr<session> s_;
};

// No leaves everything as it was; the questions that guard the table.
TEST_F(E2eQuestions, NoKeepsTheTableAndTheProgram) {
    session& s = *s_;
    struct guarded {
        const char* what;
        std::vector<std::string> keys;
        std::string question;
        std::vector<std::string> no;
    };
    const std::vector<guarded> cases = {
        {"exit", {"M-x"}, unsaved, {"n"}},
        {"exit by the menu", {"M-f", "x"}, unsaved, {"Escape"}},
        {"new table", {"M-f", "n"}, unsaved, {"n"}},
        {"open", {"F3"}, unsaved, {"Tab", "Enter"}},  // the No button
        {"read the radio", {"M-r", "r"}, unsaved, {"N"}},
        {"blank the channel", {"Delete"}, "Blank Channel?", {"n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ask(s, c.keys, c.question, c.no);
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_TRUE(row0_filled());
        EXPECT_EQ(s.screen().find("OPEN FILE"), std::string::npos);
    }
    EXPECT_FALSE(s.ended(100));
    // Still unsaved: the exit asks again, and Yes leaves.
    ask(s, {"M-x"}, unsaved, {"y"});
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(file_exists(in_.path("UNTITLED")));
}

TEST_F(E2eQuestions, YesGoesAhead) {
    session& s = *s_;
    ask(s, {"Delete"}, "Blank Channel?", {"y"});
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_FALSE(row0_filled());

    fill_selected(s, "146.5200");
    ask(s, {"M-f", "n"}, unsaved, {"y"});
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_FALSE(row0_filled());

    fill_selected(s, "146.5200");
    ask(s, {"M-r", "r"}, unsaved, {"Y"});  // a factory-fresh radio: nothing programmed
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_FALSE(row0_filled());

    // Yes to the open's question and then a cancelled file panel: the table stays and now
    // counts as saved, so leaving asks nothing.
    fill_selected(s, "146.5200");
    ask(s, {"F3"}, unsaved, {"y"});
    ASSERT_TRUE(s.shows("OPEN FILE"));
    s.esc();
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(row0_filled());
    s.key("M-x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
}

TEST_F(E2eQuestions, OverwriteAnsweredBothWays) {
    session& s = *s_;
    s.key("F2");  // no file of that name yet: saved without a question
    const std::string saved = e2e::file_changed(in_.path("UNTITLED"), "");
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_NE(saved.find("146.5200"), std::string::npos);

    s.key("Down");
    fill_selected(s, "433.5000");
    ask(s, {"F2"}, "File Exists.  Overwrite?", {"n"});
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_EQ(read_file(in_.path("UNTITLED")), saved);

    // Save as onto the same name asks the same question.
    s.keys({"M-f", "a"});
    ASSERT_TRUE(s.shows("SAVE FILE AS"));
    s.key("Enter");
    ASSERT_TRUE(s.shows("File Exists.  Overwrite?"));
    s.esc();
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_EQ(read_file(in_.path("UNTITLED")), saved);

    ask(s, {"F2"}, "File Exists.  Overwrite?", {"y"});
    const std::string now = e2e::file_changed(in_.path("UNTITLED"), saved);
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_NE(now.find("146.5200"), std::string::npos);
    EXPECT_NE(now.find("433.5000"), std::string::npos);
    s.key("M-x");  // saved: no question
    ASSERT_TRUE(s.ended());
}

}  // namespace
