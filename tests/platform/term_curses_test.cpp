// The ncurses back end in a real terminal: the probe program under tmux at 80 x 25.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/script_run.h"
#include "tests/support/sgr.h"
#include "tests/support/tmux.h"

namespace {

using namespace testing_support;

std::string probe() {
    const char* build = std::getenv("AXT_BUILD");
    return (build ? std::string(build) : bin_dir() + "/..") + "/tests/term_probe";
}

// A tmux answer without its line end.
std::string trimmed(std::string out) {
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The probe in a tmux pane. The shell around it notes the terminal settings before and after,
// so a test can tell whether the probe put them back, and everything the probe writes to the
// terminal is kept in the session's output log.
struct probe_session {
    std::string dir = make_temp_dir();
    tmux_session tmux;

    explicit probe_session(std::map<std::string, std::string> env = {}, int cols = 80, int rows = 25,
                           const std::string& program = probe())
        : tmux("echo BEFORE-PROBE; stty -g > tty.before; "
               "sh -c 'echo $$ > probe.pid; exec " + program + "'; s=$?; stty -g > tty.after; (exit $s)",
               dir, env, cols, rows) {}
    std::string run(const std::string& args) const { return trimmed(tmux.command(args)); }
    std::string query(const std::string& format) const { return run("display-message -p -t 0 '" + format + "'"); }
    std::string log() const { return tmux.output(); }
    int probe_pid() const {
        for (int i = 0; i < 200 && read_file(dir + "/probe.pid").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::atoi(read_file(dir + "/probe.pid").c_str());
    }
    std::string row(int r) const {
        const std::string s = tmux.screen();
        std::size_t start = 0;
        for (int i = 0; i < r && start != std::string::npos; ++i) {
            start = s.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos) return {};
        std::string line = s.substr(start, s.find('\n', start) - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
};

// A screen is painted in several writes: wait for the row rather than read it at once.
bool row_becomes(const probe_session& s, int r, const std::string& text) {
    for (int i = 0; i < 500; ++i) {
        if (s.row(r) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void expect_terminal_restored(const probe_session& s, const std::string& gone = "term probe") {
    ASSERT_TRUE(s.tmux.wait_exit());
    EXPECT_EQ(s.query("#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}"), "0 1 0 0");
    EXPECT_EQ(read_file(s.dir + "/tty.before"), read_file(s.dir + "/tty.after"));
    EXPECT_TRUE(s.tmux.wait_for("BEFORE-PROBE", 2000)) << s.tmux.screen();
    EXPECT_EQ(s.tmux.screen().find(gone), std::string::npos);
    // The cursor's shape was handed back to the terminal's default.
    const std::string log = s.log();
    EXPECT_NE(log.rfind("\x1b[0 q"), std::string::npos);
    EXPECT_GT(log.rfind("\x1b[0 q"), log.rfind("\x1b[3 q"));
}

TEST(TermCurses, ShowsTheBufferInCodePage437Glyphs) {
    probe_session s;
    ASSERT_TRUE(s.tmux.wait_for("term probe")) << s.tmux.screen();
    EXPECT_EQ(s.query("#{alternate_on} #{cursor_x},#{cursor_y}"), "1 0,20");
    EXPECT_TRUE(row_becomes(s, 2, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 5, "`abcdefghijklmnopqrstuvwxyz{|}~⌂")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 7, "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 8, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 13, "shape 0607  colour")) << s.tmux.screen();

    // A key changes one cell group: only that is sent, not the screen again.
    const std::size_t before = s.log().size();
    s.tmux.type("z");
    ASSERT_TRUE(s.tmux.wait_for("2C7A"));
    for (int i = 0; i < 200 && s.log().find("2C7A", before) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string sent = s.log().substr(before);
    ASSERT_NE(sent.find("2C7A"), std::string::npos);
    EXPECT_LT(sent.size(), 80u) << sent;
    EXPECT_EQ(sent.find("☺"), std::string::npos);
    s.tmux.type("q");
    expect_terminal_restored(s);
    EXPECT_EQ(s.tmux.exit_status(), 0);
    EXPECT_TRUE(s.tmux.wait_for("probe done"));
}

// Refreshes send the difference: nothing for a screen that did not change, however often
// the program polls, and a few bytes for one changed cell.
TEST(TermCurses, RefreshSendsOnlyWhatChanged) {
    struct Case {
        const char* what;
        const char* key;
        const char* echo;  // the key word the probe shows for the key
        int mark_row;
        const char* mark;
        std::size_t most;  // bytes between the echo and the mark
    };
    // Between the two come the attributes ncurses resets after the echo and the cursor
    // moves and colours of what is placed, some 40 bytes for each place: anything sent
    // again at every poll would add thousands, the screen sent again two thousand.
    const Case cases[] = {
        {"a thousand polls, nothing changed", "n", "316E", 16, "quiet done", 64},
        {"one cell changed", "c", "2E63", 18, "one done", 128},
    };
    probe_session s;
    ASSERT_TRUE(row_becomes(s, 13, "shape 0607  colour")) << s.tmux.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = s.log().size();
        s.tmux.type(c.key);
        ASSERT_TRUE(row_becomes(s, c.mark_row, c.mark)) << s.tmux.screen();
        std::string log;
        for (int i = 0; i < 200 && (log = s.log()).find(c.mark, before) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t echo = log.find(c.echo, before);
        ASSERT_NE(echo, std::string::npos);
        const std::size_t mark = log.find(c.mark, echo);
        ASSERT_NE(mark, std::string::npos);
        const std::string between = log.substr(echo + 4, mark - echo - 4);
        EXPECT_LE(between.size(), c.most) << testing::PrintToString(between);
    }
    s.tmux.type("q");
    expect_terminal_restored(s);
}

TEST(TermCurses, MapsDosColoursToTheTerminalsColours) {
    struct colour_case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* kind;                    // what term_has_color says
        std::vector<std::string> title, strip;  // escapes in the title row and the colour strip
    };
    const std::vector<colour_case> cases = {
        {"xterm-256color", {{"TERM", "xterm-256color"}}, "colour", {"\x1b[97m", "\x1b[44m"}, {"\x1b[30m", "\x1b[42m", "\x1b[46m", "\x1b[41m", "\x1b[43m"}},
        {"xterm", {{"TERM", "xterm"}}, "colour", {"\x1b[1m", "\x1b[44m"}, {"\x1b[42m", "\x1b[47m"}},  // bright as bold
        {"NO_COLOR empty", {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, "colour",
         {"\x1b[97m", "\x1b[44m"}, {"\x1b[42m"}},
        {"vt100", {{"TERM", "vt100"}}, "mono", {"1m"}, {"7m"}},  // 0x70 shows in reverse
        {"NO_COLOR", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, "mono", {"1m"}, {"7m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe_session s(c.env);
        ASSERT_TRUE(s.tmux.wait_for("term probe")) << s.tmux.screen();
        EXPECT_TRUE(row_becomes(s, 13, std::string("shape 0607  ") + c.kind)) << s.tmux.screen();
        const std::string screen = s.tmux.screen_escapes();
        const std::string title = screen.substr(0, screen.find('\n'));
        std::size_t strip_at = 0;
        for (int i = 0; i < 11; ++i) strip_at = screen.find('\n', strip_at) + 1;
        const std::string strip = screen.substr(strip_at, screen.find('\n', strip_at) - strip_at);
        for (const auto& e : c.title) EXPECT_NE(title.find(e), std::string::npos) << title;
        for (const auto& e : c.strip) EXPECT_NE(strip.find(e), std::string::npos) << strip;
        if (c.kind == std::string("mono")) {
            // Not one colour sent, not even the terminal's default pair; the strip's light
            // backgrounds in reverse, its bright foregrounds in bold, white on grey in both.
            EXPECT_EQ(colour_settings(s.log(), true), std::vector<std::string>{});
            const auto looks = screen_looks(screen);
            ASSERT_GT(looks.size(), 11u);
            ASSERT_GE(looks[11].size(), 16u);
            struct expected_look {
                int col;
                bool bold, reverse;
            };
            const expected_look strip_looks[] = {{1, true, false}, {14, false, true}, {15, true, true}};
            for (const expected_look& e : strip_looks) {
                EXPECT_EQ(looks[11][e.col].bold, e.bold) << "column " << e.col << ": " << strip;
                EXPECT_EQ(looks[11][e.col].reverse, e.reverse) << "column " << e.col << ": " << strip;
            }
        }
        s.tmux.type("q");
        ASSERT_TRUE(s.tmux.wait_exit());
    }
}

TEST(TermCurses, DeliversTerminalKeysAsBiosWords) {
    probe_session s;
    ASSERT_TRUE(s.tmux.wait_for("term probe"));
    s.tmux.send({"Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC", "DC", "F1",
                 "F2", "F10", "F11", "F12", "BTab", "M-x", "M-1", "C-a", "C-c", "C-z", "Enter", "BSpace", "Tab",
                 "Space", "KPEnter"});
    ASSERT_TRUE(s.tmux.wait_for("E00D")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(
        s, 20, "4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300 3B00 3C00 4400 8500 8600 0F00"))
        << s.tmux.screen();
    // Ctrl-C and Ctrl-Z are keys like the others
    EXPECT_TRUE(row_becomes(s, 21, "2D00 7800 1E01 2E03 2C1A 1C0D 0E08 0F09 3920 E00D")) << s.tmux.screen();
    // A lone Esc is the Esc key once nothing follows it quickly; letters keep their scan codes.
    s.tmux.send({"Escape"});
    ASSERT_TRUE(s.tmux.wait_for("011B"));
    s.tmux.type("O1~");
    ASSERT_TRUE(s.tmux.wait_for("297E"));
    EXPECT_TRUE(row_becomes(s, 21, "2D00 7800 1E01 2E03 2C1A 1C0D 0E08 0F09 3920 E00D 011B 184F 0231 297E"))
        << s.tmux.screen();
    s.tmux.type("q");
    expect_terminal_restored(s);
}

TEST(TermCurses, SendsTheCursorShape) {
    probe_session s;
    ASSERT_TRUE(s.tmux.wait_for("term probe"));
    EXPECT_NE(s.log().find("\x1b[3 q"), std::string::npos);  // the underline to begin with
    s.tmux.type("o");
    ASSERT_TRUE(s.tmux.wait_for("shape 0007"));
    EXPECT_GT(s.log().rfind("\x1b[1 q"), s.log().rfind("\x1b[3 q"));  // block for overtype
    s.tmux.type("m");
    ASSERT_TRUE(s.tmux.wait_for("326D"));
    EXPECT_EQ(s.query("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 7,5");
    s.tmux.type("h");
    ASSERT_TRUE(s.tmux.wait_for("shape 2000"));
    EXPECT_EQ(s.query("#{cursor_flag}"), "0");
    s.tmux.type("i");
    ASSERT_TRUE(s.tmux.wait_for("shape 0607"));
    EXPECT_EQ(s.query("#{cursor_flag}"), "1");
    EXPECT_GT(s.log().rfind("\x1b[3 q"), s.log().rfind("\x1b[1 q"));
    s.tmux.type("q");
    expect_terminal_restored(s);
}

TEST(TermCurses, RestoresTheTerminalOnEveryWayOut) {
    struct way_out {
        const char* what;
        const char* key;  // typed into the probe, or empty
        int signal;       // sent to the probe, or 0
        int status;       // -1: any failure status (a sanitizer may report a crash its own way)
    };
    const std::vector<way_out> ways = {
        {"exit() without closing", "x", 0, 0},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
        {"SIGINT", "", SIGINT, 128 + SIGINT},
        {"abort", "a", 0, 128 + SIGABRT},
        {"SIGSEGV", "s", 0, -1},
        {"a memory fault", "p", 0, -1},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        probe_session s;
        ASSERT_TRUE(s.tmux.wait_for("term probe"));
        s.tmux.type("i");  // a shape of our own, to see it handed back
        ASSERT_TRUE(s.tmux.wait_for("1769"));
        if (*w.key) s.tmux.type(w.key);
        if (w.signal) {
            ASSERT_EQ(kill(s.probe_pid(), w.signal), 0);
        }
        expect_terminal_restored(s);
        if (w.status >= 0)
            EXPECT_EQ(s.tmux.exit_status(), w.status);
        else
            EXPECT_NE(s.tmux.exit_status(), 0);
    }
}

TEST(TermCurses, AsksForALargerTerminalUntilItIsLargeEnough) {
    probe_session s({}, 60, 10);
    ASSERT_TRUE(s.tmux.wait_for("Please enlarge the terminal to 80 x 25.")) << s.tmux.screen();
    EXPECT_TRUE(s.tmux.wait_for("It is 60 x 10 now."));
    s.tmux.type("m");  // typed blind: not taken
    s.tmux.resize(80, 25);
    ASSERT_TRUE(s.tmux.wait_for("term probe")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 2, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")) << s.tmux.screen();
    s.tmux.resize(70, 20);
    ASSERT_TRUE(s.tmux.wait_for("It is 70 x 20 now.")) << s.tmux.screen();
    EXPECT_EQ(s.tmux.screen().find("term probe"), std::string::npos);
    s.tmux.resize(100, 30);
    ASSERT_TRUE(s.tmux.wait_for("term probe")) << s.tmux.screen();
    s.tmux.type("z");
    ASSERT_TRUE(s.tmux.wait_for("2C7A"));
    // the key typed while the terminal was too small never arrived
    EXPECT_TRUE(row_becomes(s, 20, "2C7A")) << s.tmux.screen();
    EXPECT_TRUE(row_becomes(s, 8, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀")) << s.tmux.screen();
    s.tmux.type("q");
    expect_terminal_restored(s);
}

TEST(TermCurses, TheProgramsDialogComesBackAfterAResize) {
    probe_session s({{"AXT_LPT1", "none"}, {"AXT_TEST_CLOCK", "1"}}, 80, 25, bin_dir() + "/axt");
    ASSERT_TRUE(s.tmux.wait_for("STATUS")) << s.tmux.screen();
    s.tmux.send({"Enter"});
    ASSERT_TRUE(s.tmux.wait_for("Channel Number: 000")) << s.tmux.screen();
    ASSERT_TRUE(s.tmux.wait_for("Previous Field")) << s.tmux.screen();  // the last row drawn
    const std::string with_dialog = s.tmux.screen();
    s.tmux.resize(70, 20);
    ASSERT_TRUE(s.tmux.wait_for("Please enlarge the terminal to 80 x 25.")) << s.tmux.screen();
    s.tmux.resize(80, 25);
    for (int i = 0; i < 500 && s.tmux.screen() != with_dialog; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(s.tmux.screen(), with_dialog);
    ASSERT_EQ(kill(s.probe_pid(), SIGTERM), 0);
    expect_terminal_restored(s, "Channel Number");
    EXPECT_EQ(s.tmux.exit_status(), 128 + SIGTERM);
}

TEST(TermCurses, ARedirectedStdoutStillDrawsOnTheTerminal) {
    probe_session s({}, 80, 25, probe() + " > out.txt");
    ASSERT_TRUE(s.tmux.wait_for("term probe")) << s.tmux.screen();
    s.tmux.type("q");
    expect_terminal_restored(s);
    EXPECT_EQ(read_file(s.dir + "/out.txt"), "probe done\n");
}

TEST(TermCurses, StandardInputThatIsNoTerminalIsRefused) {
    run_options o;
    o.program = probe();  // standard input is /dev/null, no key script
    o.timeout_seconds = 30;
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("standard input is not a terminal"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
