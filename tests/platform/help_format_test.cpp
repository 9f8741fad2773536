// The help file format: links, chapters, layout, loading, and the program's real help files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit/help_file.h"
#include "tests/support/script_run.h"

namespace {

using testing_support::bin_dir;
using testing_support::make_temp_dir;
using testing_support::src_dir;
using testing_support::write_file;

// The column count for laying out chapters in these tests, and the longest line the real help
// files may have.
constexpr int width = 72;

TEST(HelpLink, SplitsFileChapterAndText) {
    struct link_case {
        const char* link;
        bool has_file;
        const char* file;
        const char* chapter;
        const char* text;
    };
    // The first "%" ends the address, and all after it is text, so "A%b^c%d" asks for chapter A
    // and the text "b^c%d". A missing chapter becomes "*". The has_file flag is what tells
    // "^INDEX", with an empty file name, from "INDEX", which names no file at all.
    const link_case cases[] = {
        {"", false, "", "*", ""},
        {"INDEX", false, "", "INDEX", ""},
        {"FILE_MENU%Save as...", false, "", "FILE_MENU", "Save as..."},
        {"HYPE^*", true, "HYPE", "*", ""},
        {"HYPE^", true, "HYPE", "*", ""},
        {"^INDEX", true, "", "INDEX", ""},
        {"%Open", false, "", "*", "Open"},
        {"A%b^c%d", false, "", "A", "b^c%d"},
        {"OTHER.HLP^KEYS%Tab", true, "OTHER.HLP", "KEYS", "Tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const help_target t = parse_help_link(c.link);
        EXPECT_EQ(t.has_file, c.has_file);
        EXPECT_EQ(t.file, c.file);
        EXPECT_EQ(t.chapter, c.chapter);
        EXPECT_EQ(t.text, c.text);
    }
}

TEST(HelpLink, FilesAreLookedForBesideTheProgramsHelpFile) {
    // The current file is put in another directory, so the expected paths show which of the two
    // each link follows. No file part means the current file, an empty one the program's own. A
    // bare name is tried as it stands and then with .HLP added, while a name with an extension
    // gives one path.
    const std::string program = "/opt/axt/ORLUNEKT.HLP";
    using paths = std::vector<std::string>;
    EXPECT_EQ(help_link_paths(parse_help_link("KEYS"), "/x/CUR", program), paths{"/x/CUR"});
    EXPECT_EQ(help_link_paths(parse_help_link("^KEYS"), "/x/CUR", program), paths{program});
    EXPECT_EQ(help_link_paths(parse_help_link("HYPE^*"), "/x/CUR", program),
              (paths{"/opt/axt/HYPE", "/opt/axt/HYPE.HLP"}));
    EXPECT_EQ(help_link_paths(parse_help_link("MORE.TXT^*"), "/x/CUR", program),
              paths{"/opt/axt/MORE.TXT"});
}

TEST(HelpText, ChaptersTitlesCommentsAndEscapes) {
    // Line ends are mixed on purpose, and neither kind may leave a carriage return in a line. A
    // doubled "@" at the start shows as one, and the blank lines before the next chapter are
    // dropped from the contents. The nameless chapter counts too, which makes four.
    const help_document doc = parse_help_text(
        "preamble is ignored\r\n"
        "@chapter * The Contents\r\n"
        "@# a comment\r\n"
        "first line\r\n"
        "@@chapter shown, not a chapter\n"
        "@chapters is plain text\n"
        "\n"
        "\n"
        "@chapter BARE\n"
        "@chapter\n"
        "nameless\n"
        "@chapter bare second of the name\n");
    ASSERT_EQ(doc.chapters.size(), 4u);
    const help_chapter* contents = find_help_chapter(doc, "*");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->title, "The Contents");
    EXPECT_EQ(contents->lines, (std::vector<std::string>{
                                   "first line", "@chapter shown, not a chapter",
                                   "@chapters is plain text"}));
    // Lookup ignores case, so "bare" fits both BARE and the later chapter spelled "bare"; the
    // earlier one has to be returned.
    const help_chapter* bare = find_help_chapter(doc, "bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->title, "BARE") << "the name stands in for a missing title; first wins";
    EXPECT_EQ(find_help_chapter(doc, "MISSING"), nullptr);
    EXPECT_EQ(find_help_chapter(doc, "")->lines, std::vector<std::string>{"nameless"});
}

TEST(HelpLayout, LinksAreFoundAndBadMarkupShownAsItStands) {
    struct layout_case {
        const char* source;
        const char* shown;
        int link_col;  // -1: no link
        int link_len;
        const char* target;
    };
    // Columns are counted in the text as shown, with the markup gone: "see " puts the first link
    // at 4. A doubled brace shows as one and opens no link. In "} stray {a{b|c}" the outer brace
    // stays as text and the inner one makes the link, so "c" lands at column 10. Tabs fill up to
    // the next multiple of eight, which moves the link after "ab" to column 8.
    const layout_case cases[] = {
        {"see {KEYS|the keys} now", "see the keys now", 4, 8, "KEYS"},
        {"{ HYPE^* |help}", "help", 0, 4, "HYPE^*"},
        {"{{KEYS|x}", "{KEYS|x}", -1, 0, ""},
        {"a {{ b", "a { b", -1, 0, ""},
        {"{KEYS}", "{KEYS}", -1, 0, ""},
        {"{|text}", "{|text}", -1, 0, ""},
        {"{KEYS|}", "{KEYS|}", -1, 0, ""},
        {"open {KEYS|never closed", "open {KEYS|never closed", -1, 0, ""},
        {"} stray {a{b|c}", "} stray {ac", 10, 1, "b"},
        {"{a} {B|c}", "{a} c", 4, 1, "B"},
        {"\tx", "        x", -1, 0, ""},
        {"ab\t{T|x}", "ab      x", 8, 1, "T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const help_page page = lay_out_help_chapter({"C", "C", {c.source}}, width);
        ASSERT_EQ(page.lines.size(), 1u);
        EXPECT_EQ(page.lines[0], c.shown);
        // A negative column means the case expects no link, so there is nothing further to
        // compare.
        if (c.link_col < 0) {
            EXPECT_TRUE(page.links.empty());
            continue;
        }
        ASSERT_EQ(page.links.size(), 1u);
        EXPECT_EQ(page.links[0].line, 0);
        EXPECT_EQ(page.links[0].col, c.link_col);
        EXPECT_EQ(page.links[0].length, c.link_len);
        EXPECT_EQ(page.links[0].target, c.target);
    }
}

TEST(HelpLayout, LongLinesAreCutAtTheWidthWithTheirLinks) {
    const std::string long_text(100, 'x');
    // At a width of 10, six y's leave room for "abcd" of the first link, so its length drops from
    // 8 to 4. The second link would begin at column 14 and goes altogether. Ten tabs pass the edge
    // long before the "z", leaving just blanks.
    const std::vector<std::string> lines = {
        long_text, std::string(6, 'y') + "{A|abcdefgh}{B|beyond}", "\t\t\t\t\t\t\t\t\t\tz"};
    const help_page page = lay_out_help_chapter({"C", "C", lines}, 10);
    EXPECT_EQ(page.lines[0], std::string(10, 'x'));
    EXPECT_EQ(page.lines[1], "yyyyyyabcd");
    ASSERT_EQ(page.links.size(), 1u) << "a link wholly beyond the width is dropped";
    EXPECT_EQ(page.links[0].col, 6);
    EXPECT_EQ(page.links[0].length, 4);
    EXPECT_EQ(page.lines[2], std::string(10, ' '));
}

TEST(HelpLayout, TextIsFoundAtItsFirstOccurrence) {
    const std::vector<std::string> lines = {"Save the table", "Save as...",
                                            "{X|Save as...} again"};
    const help_page page = lay_out_help_chapter({"C", "C", lines}, width);
    // The first line shares only the word "Save" and must not match; the third holds the full text
    // inside a link but comes later. The search minds case and finds nothing for an empty text.
    const auto mark = find_help_text(page, "Save as...");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->line, 1);
    EXPECT_EQ(mark->col, 0);
    EXPECT_EQ(mark->length, 10);
    EXPECT_FALSE(find_help_text(page, "save as"));
    EXPECT_FALSE(find_help_text(page, ""));
}

TEST(HelpText, GarbageNeverBreaksTheParserOrTheLayout) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes up again on the next run.
    std::mt19937 random(20261231);
    constexpr char symbols[] = "{}|^%@#chapter\t\r\n \x1A\0\xB3\xFF";
    // The length is passed because the symbols include a zero byte, at which a plain C string
    // would end; the 1 taken off is the literal's own terminator.
    const std::string alphabet(symbols, sizeof symbols - 1);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 3000);
        // About half the characters come from the markup alphabet, so that pieces of links and
        // chapter lines turn up often; the rest may be any byte.
        for (int i = 0; i < length; ++i)
            text += random() % 2 ? alphabet[random() % alphabet.size()]
                                 : static_cast<char>(random() % 256);
        const help_document doc = parse_help_text(text);
        for (const help_chapter& chapter : doc.chapters) {
            const help_page page = lay_out_help_chapter(chapter, width);
            for (const std::string& line : page.lines) ASSERT_LE(line.size(), std::size_t{width});
            // A link has to name an existing line, cover at least one column and end within the
            // line after cutting; otherwise code that highlights it would reach past the text.
            for (const help_link& link : page.links) {
                ASSERT_LT(link.line, static_cast<int>(page.lines.size()));
                ASSERT_GT(link.length, 0);
                ASSERT_LE(link.col + link.length,
                          static_cast<int>(page.lines[static_cast<std::size_t>(link.line)].size()));
            }
        }
    }
}

TEST(HelpLoad, ReadsDosTextAndRefusesWhatIsNoHelpFile) {
    const std::string dir = make_temp_dir();
    // The hex escape stops before "@", which is no hex digit, so the byte is Ctrl-Z alone. The
    // chapter behind it must not be seen.
    write_file(dir + "/dos.hlp", "@chapter * Contents\r\nline one\r\n\x1A@chapter AFTER eof\r\n");
    write_file(dir + "/huge.hlp", "@chapter * Big\n" + std::string(help_file_limit + 10, 'x'));

    help_document doc;
    ASSERT_EQ(load_help_document(dir + "/dos.hlp", doc), help_load::ok);
    ASSERT_EQ(doc.chapters.size(), 1u) << "Ctrl-Z ends the file";
    EXPECT_EQ(doc.chapters[0].lines, std::vector<std::string>{"line one"});

    EXPECT_EQ(load_help_document(dir + "/DOS.HLP", doc), help_load::ok)
        << "names are looked up without regard to case";
    EXPECT_EQ(load_help_document(dir + "/huge.hlp", doc), help_load::too_large);
    EXPECT_EQ(load_help_document(dir + "/absent.hlp", doc), help_load::missing);
    // A directory exists but can't be read as a help file, so it is reported as missing, like the
    // empty path.
    EXPECT_EQ(load_help_document(dir, doc), help_load::missing);
    EXPECT_EQ(load_help_document("", doc), help_load::missing);
}

// ---- the program's own help files ------------------------------------------------------

struct real_files {
    std::string program = bin_dir() + "/ORLUNEKT.HLP";
    std::string hype = bin_dir() + "/HYPE";
    help_document program_doc, hype_doc;
    // The paths are set by their member initialisers before this body runs. EXPECT is used because
    // gtest's ASSERT macros return from the function and can't stand in a constructor.
    real_files() {
        EXPECT_EQ(load_help_document(program, program_doc), help_load::ok) << program;
        EXPECT_EQ(load_help_document(hype, hype_doc), help_load::ok) << hype;
    }
    // Gives the loaded document for exactly one of the two paths, or null for any other, which
    // lets resolve pass over candidates such as HYPE.HLP.
    const help_document* document(const std::string& path) const {
        if (path == program) return &program_doc;
        if (path == hype) return &hype_doc;
        return nullptr;
    }
};

// Where a link leads, as the viewer finds it; empty when it leads nowhere.
std::string resolve(const real_files& files, const std::string& from, const std::string& link) {
    const help_target target = parse_help_link(link);
    // The first path with a loaded document decides. If the chapter isn't in it, the search ends
    // there with a message instead of trying the next path.
    for (const std::string& path : help_link_paths(target, from, files.program)) {
        const help_document* doc = files.document(path);
        if (!doc) continue;
        const help_chapter* chapter = find_help_chapter(*doc, target.chapter);
        if (!chapter) return "no chapter " + target.chapter;
        // The text is sought in the laid-out chapter, since in the source it may be broken up by
        // link markup.
        if (!target.text.empty() &&
            !find_help_text(lay_out_help_chapter(*chapter, width), target.text))
            return "no text " + target.text;
        return "";
    }
    return "no file";
}

TEST(HelpRealFiles, EveryChapterTheProgramAsksForIsThere) {
    const real_files files;
    const char* links[] = {"",         "*",           "INDEX",        "MENU",
                           "HYPE^*",   "CHANNEL_EDIT", "PRINTER_PORT", "LCD_DISPLAY",
                           "PROTECT",  "FILE_PROMPT", "CONFIRM"};
    for (const char* link : links)
        EXPECT_EQ(resolve(files, files.program, link), "") << "link \"" << link << "\"";
}

TEST(HelpRealFiles, EveryMenuEntryOpensAtItsOwnHeading) {
    const real_files files;
    const std::pair<const char*, std::vector<const char*>> menus[] = {
        {"FILE_MENU", {"New", "Open...", "Save", "Save as...", "Exit"}},
        {"RADIO_MENU", {"Read", "Write", "Information"}},
        {"OPTION_MENU", {"Printer Port...", "LCD Display...", "Protect..."}},
        {"HELP_MENU", {"Help on Help", "Table of Contents", "Index"}},
    };
    for (const auto& [chapter_name, entries] : menus) {
        const help_chapter* chapter = find_help_chapter(files.program_doc, chapter_name);
        ASSERT_NE(chapter, nullptr) << chapter_name;
        const help_page page = lay_out_help_chapter(*chapter, width);
        for (const char* entry : entries) {
            const auto mark = find_help_text(page, entry);
            ASSERT_TRUE(mark) << chapter_name << "%" << entry;
            // The heading holds the entry alone, or with its key after two blanks.
            const std::string& line = page.lines[static_cast<std::size_t>(mark->line)];
            // The first match must be the heading itself. If "Save as..." stood above "Save", the
            // search for "Save" would stop there with " as..." left over, which is neither empty
            // nor a key in angle brackets. Taking the tail from the entry's length is valid
            // because the entry was found within this line.
            const std::string rest = line.substr(std::string(entry).size());
            EXPECT_TRUE(mark->col == 0 && (rest.empty() || rest.starts_with("  <")))
                << chapter_name << "%" << entry << " is first found in other text: " << line;
        }
    }
}

TEST(HelpRealFiles, EveryLinkLeadsSomewhereAndEveryLineFits) {
    const real_files files;
    for (const std::string& path : {files.program, files.hype}) {
        const help_document* doc = files.document(path);
        ASSERT_NE(find_help_chapter(*doc, "*"), nullptr) << path << " has no contents";
        for (const help_chapter& chapter : doc->chapters) {
            // The layout is far wider than the limit on purpose: at the normal width long lines
            // would be cut, and the length check below could never fail.
            const help_page page = lay_out_help_chapter(chapter, 1000);
            EXPECT_FALSE(page.lines.empty()) << chapter.name << " is empty";
            for (const std::string& line : page.lines) {
                EXPECT_LE(line.size(), std::size_t{width}) << chapter.name << ": " << line;
                // Braces left over in the manual are a link broken across lines.
                if (path == files.program) {
                    // A brace written double in the source also shows up here as a single one, so
                    // the manual can't contain a literal brace. The HYPE file is exempt.
                    EXPECT_EQ(line.find_first_of("{}"), std::string::npos)
                        << chapter.name << ": " << line;
                }
            }
            // The file being checked is passed as the current one, so a link without a file part
            // found in HYPE is looked up in HYPE.
            for (const help_link& link : page.links)
                EXPECT_EQ(resolve(files, path, link.target), "")
                    << path << " chapter " << chapter.name << " link " << link.target;
        }
    }
}

// Every fixed message the program shows is quoted in the manual as it appears on screen, on
// one line of one chapter, with n standing for the number a message carries.
TEST(HelpRealFiles, EveryMessageOfTheProgramIsQuotedWhole) {
    const real_files files;
    std::vector<std::string> shown;
    for (const help_document* doc : {&files.program_doc, &files.hype_doc})
        for (const help_chapter& chapter : doc->chapters)
            for (std::string& line : lay_out_help_chapter(chapter, width).lines)
                shown.push_back(std::move(line));

    // One group matches per hit: a literal passed to one of the message calls, a returned literal
    // ending in "; Line %d", or one assigned to a name ending in _message. A literal in a call
    // must be followed at once by a comma or a closing parenthesis. The raw string has its own
    // delimiter because the pattern itself contains a parenthesis followed by a quote.
    const std::regex message_call(
        R"re((?:error_panel|diagnostic_error|confirmation_panel\(\d+,|clock_failure)\(?\s*"((?:[^"\\]|\\.)*)"[,)]|return "((?:[^"\\]|\\.)*; Line %d)"|_message =\s*"((?:[^"\\]|\\.)*)";)re");
    std::vector<std::string> sources;
    for (const char* folder : {"/axt", "/platform/kit"})
        for (const auto& entry : std::filesystem::directory_iterator(src_dir() + folder))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                sources.push_back(entry.path());
    // Directory iteration has no set order; sorting makes failures appear in the same order each
    // run.
    std::sort(sources.begin(), sources.end());

    int messages = 0;
    for (const std::string& source : sources) {
        const std::string code = testing_support::read_file(source);
        for (auto m = std::sregex_iterator(code.begin(), code.end(), message_call);
             m != std::sregex_iterator(); ++m) {
            std::string text = (*m)[1].matched   ? (*m)[1].str()
                               : (*m)[2].matched ? (*m)[2].str()
                                                 : (*m)[3].str();
            // The text is still C++ source here, so a line break is a backslash and an "n". It is
            // removed, escaped quotes are unescaped, and "; Line %d" becomes "; Line n" as the
            // manual writes it.
            text = std::regex_replace(text, std::regex(R"(\\n)"), "");
            text = std::regex_replace(text, std::regex(R"(\\")"), "\"");
            text = std::regex_replace(text, std::regex("%d"), "n");
            ++messages;
            const bool quoted = std::any_of(shown.begin(), shown.end(), [&](const std::string& l) {
                return l.find(text) != std::string::npos;
            });
            EXPECT_TRUE(quoted) << source << ": \"" << text << "\" is not in the help";
        }
    }
    EXPECT_GE(messages, 30);  // the scan found the program's messages at all
}

TEST(HelpRealFiles, EveryChapterCanBeReachedFromTheContents) {
    const real_files files;
    // The list is both the queue and the record of chapters met. It grows while it is walked, so
    // the loop goes by index; push_back could invalidate iterators.
    std::vector<std::string> seen{"*"};
    for (std::size_t next = 0; next < seen.size(); ++next) {
        const help_chapter* chapter = find_help_chapter(files.program_doc, seen[next]);
        ASSERT_NE(chapter, nullptr) << seen[next];
        for (const help_link& link : lay_out_help_chapter(*chapter, width).links) {
            const help_target target = parse_help_link(link.target);
            // Links with a file part are not followed, and that includes "^NAME", though it leads
            // to the program's own file.
            if (target.has_file) continue;
            if (std::find(seen.begin(), seen.end(), target.chapter) == seen.end())
                seen.push_back(target.chapter);
        }
    }
    // Names are compared exactly here, although lookup ignores case: a chapter counts as reached
    // only if some link spells it as its heading does.
    for (const help_chapter& chapter : files.program_doc.chapters)
        EXPECT_NE(std::find(seen.begin(), seen.end(), chapter.name), seen.end())
            << chapter.name << " cannot be reached from the contents";
}

}  // namespace
