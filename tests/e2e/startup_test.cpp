// Starting the program the ways a new operator does: from a terminal that is too small,
// with a file name that is not there, from no terminal at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/e2e_session.h"
#include "tests/support/script_run.h"

namespace {

using e2e::session;

TEST(E2eStartup, TooSmallATerminalAsksToBeEnlargedThenShowsTheMainScreen) {
    const e2e::install in = e2e::make_install();
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.cols = 64;
    o.rows = 20;
    session s(in, o);
    ASSERT_TRUE(s.shows("Please enlarge the terminal to 80 x 25."));
    s.resize(80, 25);
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(s.shows("UNTITLED"));
    s.key("M-x");  // a blank table: leaves at once
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_TRUE(s.shows("Thank-you for using Orlune products!"));
}

TEST(E2eStartup, AFileThatIsNotThereIsReportedAndTheTableStaysUntitled) {
    const e2e::install in = e2e::make_install();
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "none"}};
    o.args = {"nosuch.txt", "ignored.txt"};
    session s(in, o);
    ASSERT_TRUE(s.shows("File Not Found or Cannot Open File"));
    s.key("Enter");
    ASSERT_TRUE(e2e::at_main_list(s));
    EXPECT_TRUE(s.shows("\u2500UNTITLED\u2500"));
    s.key("M-x");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(testing_support::file_exists(in.path("NOSUCH.TXT")));
}

TEST(E2eStartup, NoTerminalGetsAClearMessage) {
    const e2e::install in = e2e::make_install();
    const std::string cmd = "cd '" + in.work + "' && AXT_LPT1=none '" + in.axt() +
                            "' < /dev/null 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("standard input is not a terminal"), std::string::npos) << out;
}

}  // namespace
