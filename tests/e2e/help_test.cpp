// Help from every place that offers it, in a real terminal: the window shows the chapter
// that belongs to the place, Esc closes it, and the place is still there afterwards.
#include <gtest/gtest.h>

#include "tests/support/e2e_session.h"

namespace {

using e2e::session;

struct place {
    const char* where;
    std::vector<std::string> open;   // from the main list to the place
    std::vector<std::string> help;   // asks for help there
    std::string title;               // the help window's title
    std::string still;               // shown once the help is closed: the place is intact
    std::vector<std::string> leave;  // back to the main list
};

std::string framed(const std::string& title) { return "\u2550" + title + "\u2550"; }

TEST(E2eHelp, EveryPlaceOpensItsOwnChapter) {
    const e2e::install in = e2e::make_install();
    e2e::session_options o;
    o.env = {{"AXT_LPT1", "sim:" + in.path("radio.bin")}};
    session s(in, o);
    ASSERT_TRUE(e2e::at_main_list(s));

    const std::string edit = "Channel Number: 000";
    const std::string ports = "Select the QLB-5 printer port:";
    const std::string lcd = "Select LCD display option:";
    const std::string protect = "Select protect option:";
    const std::vector<place> places = {
        {"main list", {}, {"F1"}, "Table of Contents", " F1 Help  F2 Save", {}},
        {"menu bar", {"F10"}, {"F1"}, "The Menu Bar", "File management commands.", {"Escape"}},
        {"File menu", {"M-f"}, {"F1"}, "File Menu", "Create a new channel table.", {"Escape"}},
        {"Radio menu", {"M-r", "Up"}, {"F1"}, "Radio Menu", "Display number of channels",
         {"Escape"}},
        {"Options menu", {"M-o"}, {"F1"}, "Options Menu", "Specify the printer port",
         {"Escape"}},
        {"Help menu", {"M-h"}, {"F1"}, "Help Menu", "Explain the online help system.",
         {"Escape"}},
        {"Help on Help", {}, {"M-h", "h"}, "Help on Help", " F1 Help  F2 Save", {}},
        {"Table of Contents", {}, {"M-h", "t"}, "Table of Contents", " F1 Help  F2 Save", {}},
        {"Index", {}, {"M-h", "i"}, "Index", " F1 Help  F2 Save", {}},
        {"edit panel", {"Enter"}, {"F1"}, "Editing a Channel", edit, {"Escape"}},
        {"edit panel Help button", {"Enter"}, {"BTab", "Enter"}, "Editing a Channel", edit,
         {"Escape"}},
        {"printer port panel", {"M-o", "p"}, {"F1"}, "Printer Port", ports, {"Escape"}},
        {"printer port Help button", {"M-o", "p"}, {"Tab", "Tab", "Tab", "Enter"},
         "Printer Port", ports, {"Escape"}},
        {"LCD display panel", {"M-o", "l"}, {"F1"}, "LCD Display", lcd, {"Escape"}},
        {"LCD display Help button", {"M-o", "l"}, {"BTab", "Enter"}, "LCD Display", lcd,
         {"Escape"}},
        {"protect panel", {"M-o", "r"}, {"F1"}, "Protect", protect, {"Escape"}},
        {"protect Help button", {"M-o", "r"}, {"BTab", "Enter"}, "Protect", protect,
         {"Escape"}},
        {"file panel", {"F3"}, {"F1"}, "Choosing a File Name", "OPEN FILE", {"Escape"}},
        {"file panel Help button", {"M-f", "a"}, {"BTab", "Enter"}, "Choosing a File Name",
         "SAVE FILE AS", {"Escape"}},
        // Esc leaves the help as a whole, also from its help on help.
        {"help window itself", {"F1"}, {"F1"}, "Help on Help", " F1 Help  F2 Save", {}},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        s.keys(p.open);
        s.keys(p.help);
        EXPECT_TRUE(s.shows(framed(p.title)));
        s.esc();
        EXPECT_TRUE(s.hides(framed(p.title)));
        EXPECT_TRUE(s.shows(p.still));
        s.keys(p.leave);
        if (!e2e::at_main_list(s)) return;  // the rest would only repeat the failure
    }

    // The question's own help: needs a filled channel to blank.
    s.key("Enter");
    ASSERT_TRUE(s.shows(edit));
    s.text("146.5200");
    s.key("Enter");
    ASSERT_TRUE(e2e::at_main_list(s));
    for (const auto& help : std::vector<std::vector<std::string>>{{"F1"}, {"Tab", "Tab", "Enter"}}) {
        s.key("Delete");
        ASSERT_TRUE(s.shows("Blank Channel?"));
        s.keys(help);
        EXPECT_TRUE(s.shows(framed("Questions")));
        s.esc();
        EXPECT_TRUE(s.hides(framed("Questions")));
        EXPECT_TRUE(s.shows("Blank Channel?"));
        s.key("n");
        ASSERT_TRUE(e2e::at_main_list(s));
        EXPECT_NE(s.list_row(3).find("146.5200"), std::string::npos);
    }
    s.key("M-x");
    ASSERT_TRUE(s.shows("Channel Table Not Saved.  Are You Sure?"));
    s.key("y");
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 0);
}

}  // namespace
