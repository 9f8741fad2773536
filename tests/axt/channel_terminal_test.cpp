// Typing a whole channel in a real terminal: the real axt with its ncurses back end under
// tmux, its output also recorded so the cursor shapes it asks the terminal for can be read.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/main_shell.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

namespace {

// The cursor shape last asked for with DECSCUSR (ESC [ n SP q): 'u' underline, 'b' block,
// or 0 when none was asked for yet.
char last_shape(const std::string& output) {
    static const std::regex decscusr("\x1b\\[([0-6]) q");
    char shape = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), decscusr);
         it != std::sregex_iterator(); ++it) {
        const int n = std::stoi((*it)[1]);
        shape = n == 3 || n == 4 ? 'u' : n <= 2 ? 'b' : shape;
    }
    return shape;
}

std::string cursor_of(const testing_support::tmux_session& t) {
    std::string out = t.command("display -p '#{cursor_y},#{cursor_x}'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(ChannelTerminal, TypingAWholeChannel) {
    const std::string dir = testing_support::make_temp_dir();
    const std::string log = dir + "/output.log";
    const std::string program = main_shell::private_program_dir() + "axt";
    testing_support::tmux_session t("script -qfc '" + program + "' " + log, dir,
                                    {{"AXT_LPT1", "none"}, {"AXT_LPT2", "none"},
                                     {"AXT_LPT3", "none"}, {"AXT_TEST_CLOCK", "1"}});
    ASSERT_TRUE(t.wait_for("F10 Menu")) << t.screen();
    t.type("023");
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_for("Channel Number: 023")) << t.screen();
    ASSERT_TRUE(t.wait_for("040.0000"));

    // Insert at first: the typed digit pushes the text right; the cursor is an underline.
    t.type("1");
    ASSERT_TRUE(t.wait_for("1040.000")) << t.screen();
    EXPECT_EQ(cursor_of(t), "15,27");
    EXPECT_EQ(last_shape(testing_support::read_file(log)), 'u');

    // Ins: overtype with a block cursor; the whole frequency typed over from the start.
    t.send({"IC", "Home"});
    t.type("146.5200");
    ASSERT_TRUE(t.wait_for("146.5200")) << t.screen();
    EXPECT_EQ(last_shape(testing_support::read_file(log)), 'b');
    EXPECT_EQ(cursor_of(t), "15,33");  // stays on the last cell

    // The offset field keeps the mode the operator left.
    t.send({"Tab"});
    t.type("+00.6000");
    ASSERT_TRUE(t.wait_for("+00.6000")) << t.screen();

    // Tone mode by its letter in the group, tone 100.0 twelve rows down the list.
    t.send({"Tab"});
    t.type("t");
    t.send({"Tab"});
    for (int i = 0; i < 12; ++i) t.send({"Down"});
    ASSERT_TRUE(t.wait_for("100.0")) << t.screen();
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_for("  023   │ 146.5200  │ +00.6000 │ Tone  │ 100.0")) << t.screen();
    EXPECT_FALSE(t.screen().find("Channel Number") != std::string::npos);

    // The next panel starts in insert mode again.
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_for("Channel Number: 023")) << t.screen();
    t.type("4");
    ASSERT_TRUE(t.wait_for("4146.520")) << t.screen();
    t.send({"Escape"});
    ASSERT_TRUE(t.wait_gone("Channel Number")) << t.screen();
    t.send({"M-x"});
    ASSERT_TRUE(t.wait_for("Are You Sure?")) << t.screen();
    t.type("y");
    EXPECT_TRUE(t.wait_exit());
}

}  // namespace
