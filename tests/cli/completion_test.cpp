// Completion of axt-cli in bash and zsh, through the real shells and the real axt-cli: the
// command table it prints for them against its usage text, then what Tab offers.
#include <gtest/gtest.h>

#include <glob.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using words = std::vector<std::string>;
using word_set = std::set<std::string>;

word_set lines_of(const std::string& text) {
    word_set lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.insert(line);
    return lines;
}

// A folder with files of every kind the commands take, one of none, and a folder.
std::string plan_folder() {
    const std::string dir = make_temp_dir() + "/plans";
    fs::create_directories(dir + "/sub");
    for (const char* name : {"club.txt", "CLUB2.TXT", "plan.csv", "radio.bin", "old.HEX", "notes.md"})
        write_file(dir + "/" + name, "");
    return dir;
}

// A shell run with axt-cli on its PATH, in the folder given (out of the way of the files the
// runner leaves in its own).
run_result run_shell(const std::string& shell, const std::vector<std::string>& args) {
    run_options o;
    o.program = shell;
    o.args = args;
    o.env = {{"PATH", bin_dir() + ":" + std::getenv("PATH")}};
    o.timeout_seconds = 60;
    return run_program(o);
}

std::string completion_file(const std::string& name) { return src_dir() + "/completion/" + name; }

// What bash's completion function offers for the words, the last one being completed.
word_set bash_offers(const std::string& folder, const words& line) {
    std::vector<std::string> args = {
        "-c",
        "cd \"$1\" && shift && source \"$0\" && complete -p axt-cli >../complete.txt && "
        "COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && _axt_cli && "
        "printf '%s\\n' \"${COMPREPLY[@]}\"",
        completion_file("axt-cli.bash"), folder};
    args.insert(args.end(), line.begin(), line.end());
    const run_result r = run_shell("/bin/bash", args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(folder + "/../complete.txt"), "complete -F _axt_cli axt-cli\n");
    fs::remove(folder + "/../complete.txt");
    return lines_of(r.out);
}

// The ports attached now, as --port names them: ppdev devices by path, I2C adapters as i2c:N
// (a /dev/i2c-N path would open as ppdev), CH341A adapters by USB path.
word_set attached_ports() {
    word_set found;
    for (const char* pattern : {"/dev/parport*", "/dev/i2c-*"}) {
        glob_t g{};
        if (::glob(pattern, 0, nullptr, &g) == 0)
            for (std::size_t i = 0; i < g.gl_pathc; ++i) {
                const std::string path = g.gl_pathv[i];
                found.insert(path.starts_with("/dev/i2c-") ? "i2c:" + path.substr(9) : path);
            }
        ::globfree(&g);
    }
    for (const std::string& usb : attached_ch341_paths()) found.insert("ch341:" + usb);
    return found;
}

word_set ch341_ports() {
    word_set found;
    for (const std::string& p : attached_ports())
        if (p.starts_with("ch341:")) found.insert(p);
    return found;
}

word_set with(word_set set, const word_set& more) {
    set.insert(more.begin(), more.end());
    return set;
}

TEST(CliCompletion, TheTableHoldsEveryCommandAndOptionOfTheHelp) {
    run_options help;
    help.program = "axt-cli";
    help.args = {"--help"};
    const run_result usage = run_program(help);
    run_options table;
    table.program = "axt-cli";
    table.args = {"--complete-table"};
    const run_result listed = run_program(table);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");

    // The options each command's line of the usage text shows.
    std::map<std::string, word_set> usage_options;
    static const std::regex command_line("^  ([a-z]+)( .*)?$");
    static const std::regex option("(^|[ [|])(--?[a-z][a-z-]*)");
    std::istringstream usage_lines(usage.out);
    for (std::string line; std::getline(usage_lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, command_line)) continue;
        const std::string synopsis = m[2];
        word_set& options = usage_options[m[1]];
        for (std::sregex_iterator i(synopsis.begin(), synopsis.end(), option), end; i != end; ++i)
            options.insert((*i)[2]);
        // --port is the program's own option, taken by every command; a synopsis that names it
        // (log's filter, program's ports) lists it for the reader, not as an option of its own.
        options.erase("--port");
    }
    ASSERT_GE(usage_options.size(), 10u);

    std::map<std::string, word_set> table_options;
    std::map<std::string, std::vector<std::string>> records;
    for (const std::string& line : lines_of(listed.out)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
        ASSERT_GE(fields.size(), 3u) << line;
        if (fields[0] == "command") table_options[fields[1]];
        if (fields[0] == "option") table_options[fields[1]].insert(fields[2]);
        records[fields[1] + " " + fields[2]] = fields;
    }
    EXPECT_EQ(table_options, usage_options);

    // The ports offered: the printer ports and every kind's prefix, each a kind --help describes.
    word_set prefixes, printer_ports;
    for (const auto& [key, fields] : records) {
        if (fields[0] != "port") continue;
        if (fields[1].ends_with(':')) prefixes.insert(fields[1]);
        if (fields[1].starts_with("LPT")) printer_ports.insert(fields[1]);
    }
    EXPECT_EQ(prefixes, (word_set{"sim:", "i2c:", "ch341:"}));
    EXPECT_EQ(printer_ports, (word_set{"LPT1", "LPT2", "LPT3"}));
    for (const std::string& prefix : prefixes) EXPECT_NE(usage.out.find("\n    " + prefix), std::string::npos) << prefix;

    // The files and values by what they are: plans in every form, images, CSV files.
    const std::vector<std::vector<std::string>> expected = {
        {"file", "write", "FILE", "txt csv bin hex"},
        {"file", "restore", "IMAGE", "bin hex"},
        {"file", "import", "IN.csv", "csv bin hex"},
        {"file", "diff", "B", "txt csv bin hex"},
        {"option", "export", "-o", "OUT.csv", "csv"},
        {"option", "image", "--from", "IMAGE", "bin hex"},
        {"option", "image", "--size", "N"},
        {"option", "write", "--fast"},
    };
    for (const auto& e : expected) EXPECT_EQ(records[e[1] + " " + e[2]], e);
}

TEST(CliCompletion, BashOffersCommandsOptionsPortsAndFilesByKind) {
    const std::string dir = plan_folder();
    const word_set ports = with({"LPT1", "LPT2", "LPT3", "sim:", "i2c:", "ch341:"}, attached_ports());
    const word_set plans = {"club.txt", "CLUB2.TXT", "plan.csv", "radio.bin", "old.HEX", "sub"};
    struct tab_case {
        words line;
        word_set offered;
    };
    for (const tab_case& c : {
             tab_case{{"axt-cli", "wr"}, {"write"}},
             tab_case{{"axt-cli", "re"}, {"read", "restore"}},
             tab_case{{"axt-cli", "--port", "LPT1", "ver"}, {"verify"}},  // the port's value passed over
             tab_case{{"axt-cli", "--port", ""}, ports},
             tab_case{{"axt-cli", "--port", "L"}, {"LPT1", "LPT2", "LPT3"}},
             tab_case{{"axt-cli", "--port", "ch"}, with({"ch341:"}, ch341_ports())},
             tab_case{{"axt-cli", "--port", "=", "LPT"}, {"LPT1", "LPT2", "LPT3"}},  // --port=LPT
             tab_case{{"axt-cli", "--port", "sim", ":", "ra"}, {"radio.bin"}},     // sim:ra
             tab_case{{"axt-cli", "--"}, {"--port", "--help", "--version"}},
             tab_case{{"axt-cli", "image", "club.txt", "--"}, {"--port", "--from", "--size", "--strict"}},
             tab_case{{"axt-cli", "write", ""}, plans},
             tab_case{{"axt-cli", "write", "club.txt", ""}, {}},  // it takes one file
             tab_case{{"axt-cli", "diff", "club.txt", "r"}, {"radio.bin"}},  // the second plan
             tab_case{{"axt-cli", "restore", ""}, {"radio.bin", "old.HEX", "sub"}},
             tab_case{{"axt-cli", "export", "club.txt", "-o", ""}, {"plan.csv", "sub"}},
             tab_case{{"axt-cli", "image", "club.txt", "--from", "o"}, {"old.HEX"}},
             tab_case{{"axt-cli", "image", "club.txt", "--size", ""}, {}},
             tab_case{{"axt-cli", "info", ""}, {}},
         }) {
        std::string shown;
        for (const auto& w : c.line) shown += w + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(bash_offers(dir, c.line), c.offered);
    }
}

// zsh's completion, run as a user's Tab runs it: an interactive zsh on a pseudo-terminal, the
// real completion system, and every match it is given written down.
TEST(CliCompletion, ZshOffersCommandsPortsAndFilesByKind) {
    const std::string dir = plan_folder();
    fs::copy_file(completion_file("_axt-cli"), dir + "/../_axt-cli");
    struct tab_case {
        std::string line;
        word_set offered;
    };
    for (const tab_case& c : {
             tab_case{"axt-cli im", {"image", "import"}},
             tab_case{"axt-cli --port ", with({"LPT1", "LPT2", "LPT3", "sim:", "i2c:", "ch341:"}, attached_ports())},
             tab_case{"axt-cli restore ", {"radio.bin", "old.HEX", "sub"}},
             tab_case{"axt-cli image club.txt --s", {"--size", "--strict"}},
         }) {
        SCOPED_TRACE(c.line);
        const std::string matches = dir + "/../matches";
        const run_result r = run_shell("/usr/bin/zsh", {"-f", src_dir() + "/tests/cli/zsh_tab.zsh",
                                                        dir + "/..", dir, matches, c.line});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        word_set offered = lines_of(read_file(matches));
        fs::remove(matches);
        EXPECT_EQ(offered, c.offered) << r.out;
    }
}

}  // namespace
