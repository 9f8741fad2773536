// The manual page and the README against what axt-cli --help says it has: a command, an
// option or an exit status added to the program must not be missing from the documents.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// Commands keep the order of the help; options and statuses are sets because the text may repeat
// them.
struct help_contents {
    std::vector<std::string> commands;
    std::set<std::string> options;
    std::set<std::string> statuses;
};

help_contents read_help() {
    run_options o;
    o.program = "axt-cli";
    o.args = {"--help"};
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 0) << r.err;
    help_contents help;
    std::istringstream lines(r.out);
    // Exactly two spaces, then a lowercase word ended by a space or the line's end:
    // deeper-indented continuation lines do not count as commands.
    static const std::regex command_line("^  ([a-z]+)( .*)?$");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, command_line)) help.commands.push_back(m[1]);
    }
    // The character before the dash must be a space, [ or |, so the "-backup" inside "--no-backup"
    // is not taken for an option of its own.
    static const std::regex option("(^|[ [|])(--?[a-z][a-z-]*)");
    for (std::sregex_iterator i(r.out.begin(), r.out.end(), option), end; i != end; ++i)
        help.options.insert((*i)[2]);
    const std::size_t exit_at = r.out.find("Exit status:");
    EXPECT_NE(exit_at, std::string::npos);
    // With no heading found the whole text is searched: substr would throw on npos, and the
    // expectation above has already failed the test.
    const std::string exit_text = r.out.substr(exit_at == std::string::npos ? 0 : exit_at);
    static const std::regex status("(^|[ ;:])([0-9]+)[ ,]");
    for (std::sregex_iterator i(exit_text.begin(), exit_text.end(), status), end; i != end; ++i)
        help.statuses.insert((*i)[2]);
    return help;
}

// The text between a heading line that begins with `from` and the next one that begins with
// any of `to` (or the end).
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    // The newline ties the heading to a line start. It stays in the result, so a section can be
    // searched again for its own heading, and entry patterns that begin with a newline match.
    const std::size_t start = text.find("\n" + from);
    EXPECT_NE(start, std::string::npos) << from;
    if (start == std::string::npos) return "";
    // Starting one past the heading's own newline keeps ".SH " from matching the heading itself,
    // which would give an empty section.
    const std::size_t end = text.find("\n" + to, start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A roff entry line naming `word` first: `.B word`, `.BI "word ...` and the like.
bool has_entry(const std::string& roff, const std::string& word) {
    // What follows the word must end it, so "read" is not satisfied by an entry for "reading".
    const std::regex entry("\n\\.(B|BI|BR) \"?" + word + "( |\"|\n)");
    return std::regex_search(roff, entry);
}

std::string roff_option(const std::string& option) {
    // The manual is searched for hyphens in roff's escaped form: "--port" becomes "\-\-port".
    return std::regex_replace(option, std::regex("-"), "\\-");
}

TEST(CliManual, EveryCommandOptionAndExitStatusOfTheHelpIsDocumented) {
    const help_contents help = read_help();
    // The loops below pass on empty lists, so these checks stop a help text that was not parsed.
    ASSERT_GE(help.commands.size(), 10u);
    ASSERT_TRUE(help.options.count("--port"));
    ASSERT_TRUE(help.statuses.count("130"));

    const std::string manual = read_file(src_dir() + "/doc/axt-cli.1");
    const std::string commands = section(manual, ".SH COMMANDS", ".SH ");
    const std::string exit_status = section(manual, ".SH EXIT STATUS", ".SH ");
    // Cut before the first .SS, so a status listed only under a command does not count here.
    const std::string statuses = section(exit_status, ".SH EXIT STATUS", ".SS ");
    const std::string per_command = section(exit_status, ".SS Per command", ".SH ");
    for (const std::string& c : help.commands) {
        EXPECT_TRUE(has_entry(commands, c)) << c << " has no entry under COMMANDS";
        EXPECT_TRUE(has_entry(per_command, c)) << c << " has no exit statuses of its own";
    }
    for (const std::string& o : help.options)
        EXPECT_NE(manual.find(roff_option(o)), std::string::npos) << o;
    // The status may follow others on its line: ".BR 3 , 4" documents 4 as well as 3.
    for (const std::string& s : help.statuses)
        EXPECT_TRUE(std::regex_search(statuses, std::regex("\n\\.BR? (.* )?" + s + "( |\n)")))
            << "exit status " << s;

    const std::string readme = read_file(src_dir() + "/README.md");
    const std::string synopsis = section(readme, "axt-cli [--port PORT] COMMAND", "```");
    for (const std::string& c : help.commands)
        EXPECT_TRUE(std::regex_search(synopsis, std::regex("\n  " + c + "( |\n)")))
            << c << " is missing from the README";
}

}  // namespace
