// The scripted back end, run for real: the probe program reads its keys from a key script
// and its screens are read back from the dump file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

namespace {

using namespace testing_support;

// The probe is built next to the test programs; AXT_BUILD is not always passed on, the
// program directory is.
std::string probe() {
    const char* build = std::getenv("AXT_BUILD");
    return (build ? std::string(build) : bin_dir() + "/..") + "/tests/term_probe";
}

run_result run_probe(const std::string& keys, std::map<std::string, std::string> env = {}) {
    run_options o;
    o.program = probe();
    o.keys = keys;
    o.env = std::move(env);
    o.timeout_seconds = 30;
    return run_program(o);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(TermScript, DumpsScreenCursorAndShapeThenEndsWithStatus3) {
    const run_result r = run_probe("{dump} m o {dump}  # the final read finds the script used up\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    // Each dump: a header, 25 text rows, 25 attribute rows, an empty line.
    const std::vector<std::string> lines = lines_of(read_file(r.cwd + "/.dump"));
    ASSERT_EQ(lines.size(), 3u * 52);
    EXPECT_EQ(lines[0], "screen 1 cursor 20,0 shape 6,7");
    EXPECT_EQ(lines[52], "screen 2 cursor 5,7 shape 0,7");
    EXPECT_EQ(lines[104], "screen 3 cursor 5,7 shape 0,7");
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(lines[d * 52 + 51], "");
        for (int row = 0; row < 25; ++row) EXPECT_EQ(lines[d * 52 + 26 + row].size(), 160u);
    }
    // The characters of code page 437 as the terminal shows them, 0x00 as a blank.
    EXPECT_EQ(lines[3], " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" + std::string(48, ' '));
    EXPECT_EQ(lines[4], " !\"#$%&'()*+,-./0123456789:;<=>?" + std::string(48, ' '));
    EXPECT_EQ(lines[6], "`abcdefghijklmnopqrstuvwxyz{|}~⌂" + std::string(48, ' '));
    EXPECT_EQ(lines[8], "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" + std::string(48, ' '));
    EXPECT_EQ(lines[10], "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0" + std::string(48, ' '));
    // Attributes: the title in 1F, the colour strip, the rest 07.
    std::string title_attrs;
    for (int c = 0; c < 80; ++c) title_attrs += c < 12 ? "1F" : "07";
    EXPECT_EQ(lines[26], title_attrs);
    EXPECT_EQ(lines[26 + 11].substr(0, 32), "000F101F202F303F404F505F606F707F");

    const screen_dump& second = r.dumps.at(1);
    EXPECT_EQ(second.row(20).substr(0, 9), "326D 186F");
    EXPECT_EQ(second.row(13).substr(0, 10), "shape 0007");  // the shape reads back as set
    EXPECT_EQ(r.dumps.at(2).all(), second.all());
}

struct poll_case {
    const char* script;
    std::vector<std::string> progress;  // row 15 of each dump, the final one included
    std::string keys;                   // the key words read, as the last dump shows them
};

TEST(TermScript, KeyboardPollFollowsTheScriptOrder) {
    const std::vector<poll_case> cases = {
        // each poll carries out one !{dump}; the next poll reports the ! key behind them,
        // which the read then takes
        {"b !{dump} !{dump} !Esc {dump}", {"poll 1", "poll 2", "poll 3  stopped", "poll 3  stopped"}, "3062 011B"},
        // a key without ! waits for a read: the poll never reports it
        {"b Esc", {"poll 5  ran out"}, "3062 011B"},
        // nor does the poll take a plain {dump}, or see a ! key behind one
        {"b {dump} !Esc", {"poll 5  ran out", "poll 5  ran out"}, "3062 011B"},
        // a click stops the busy loop as a key does; a wheel turn is no key: the poll takes
        // it and reports the ! key behind it at the next poll
        {"b !Click(3,4) {dump}", {"poll 1  stopped", "poll 1  stopped"}, "3062 FF00"},
        {"b !WheelUp(3,4) !Esc {dump}", {"poll 2  stopped", "poll 2  stopped"}, "3062 011B"},
        // a read takes a ! key and carries out the !{dump} tokens before its key
        {"!{dump} !b !{dump} {dump} q", {"", "poll 1", "poll 5  ran out"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const run_result r = run_probe(c.script);
        ASSERT_EQ(r.dumps.size(), c.progress.size()) << r.err;
        for (std::size_t i = 0; i < c.progress.size(); ++i)
            EXPECT_EQ(trimmed(r.dumps[i].row(15)), c.progress[i]) << "dump " << i + 1;
        if (!c.keys.empty()) {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(trimmed(r.dumps.back().row(20)), c.keys);
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "probe done\n");
        }
    }
}

TEST(TermScript, DeliversTheKeyWordsOfTheScript) {
    const run_result r = run_probe("\"Zz1 #\" y C-a A-x A-0 KP-Enter KP-Del 0x1234 F12 S-Tab {dump} q");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(trimmed(r.dumps[0].row(20)),
              "2C5A 2C7A 0231 3920 0423 1579 1E01 2D00 8100 E00D 532E 1234 8600 0F00");
}

TEST(TermScript, BadScriptIsRefusedBeforeAnythingIsShown) {
    struct bad_case {
        std::string keys;
        std::map<std::string, std::string> env;
        std::string message;
    };
    const std::vector<bad_case> cases = {
        {"Esc {dump}\n  Enter Foo", {}, "key script "},
        {"\"unclosed", {}, "line 1: text without its closing quote"},
        {"", {{"AXT_KEYS", "no-such-script"}, {"AXT_DUMP", "dump"}}, "cannot read the key script no-such-script"},
        // A device that never ends, or a folder, is no script: refused before any of it is read.
        {"", {{"AXT_KEYS", "/dev/zero"}, {"AXT_DUMP", "dump"}}, "cannot read the key script /dev/zero: not a regular file"},
        {"", {{"AXT_KEYS", "/"}, {"AXT_DUMP", "dump"}}, "cannot read the key script /: not a regular file"},
    };
    for (const auto& c : cases) {
        const run_result r = run_probe(c.keys, c.env);
        EXPECT_EQ(r.status, 2) << c.keys;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");  // the terminal was never touched
        EXPECT_TRUE(r.dumps.empty());
        EXPECT_FALSE(file_exists(r.cwd + "/dump"));
    }
    const run_result r = run_probe("Esc {dump}\n  Enter Foo");
    EXPECT_NE(r.err.find("line 2: unknown token \"Foo\""), std::string::npos) << r.err;
}

}  // namespace
