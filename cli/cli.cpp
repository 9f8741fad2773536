// axt-cli: the command table, the command line and the run of one command.
#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/main.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "platform/kit/kit.h"
#include "platform/link/link.h"
#include "platform/link/link_description.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"

namespace cli {

namespace {

// ---- the command table ---------------------------------------------------------------------

struct command {
    std::string_view name;
    std::string_view synopsis;  // the arguments, for the usage text
    std::string_view summary;
    int files;  // the words it takes: its files, and ROWS and FIELD=VALUE where it has them
    std::vector<std::string_view> options;       // the options it takes
    std::vector<std::string_view> required;      // of those, the ones it needs
    bool uses_radio;
    int (*run)(const arguments&);
    int more_words = 0;  // words it may take after its files (ROWS, FIELD=VALUE); -1: any number
};

const std::vector<command>& commands() {
    static const std::vector<command> table = {
        {"info", "", "capacity, the two options, the information block in hex", 0, {}, {}, true,
         command_info},
        {"read", "-o FILE [--fast]", "the radio's channels into a channel file", 0,
         {"-o", "--fast"}, {"-o"}, true, command_read},
        {"write", "FILE [--fast] [--changed-only] [--no-backup] [--allow RANGES] [--force]",
         "a channel file into the radio, after a backup of its memory", 1,
         {"--fast", "--changed-only", "--no-backup", "--allow", "--force"}, {}, true,
         command_write},
        {"verify", "FILE [--fast]", "compare the radio with the file; list the channels that differ",
         1, {"--fast"}, {}, true, command_verify},
        {"backup", "-o IMAGE [--fast]", "the radio's whole memory as an image (.hex: Intel HEX)", 0,
         {"-o", "--fast"}, {"-o"}, true, command_backup},
        {"restore", "IMAGE [--fast] [--no-backup] [--allow RANGES] [--force]",
         "write back the bytes of an image that differ, verified", 1,
         {"--fast", "--no-backup", "--allow", "--force"}, {}, true, command_restore},
        {"list", "FILE [--csv] [--strict]",
         "the table as UTF-8 text, one channel a line; --csv: as CHIRP CSV", 1,
         {"--csv", "--strict"}, {}, false, command_list},
        {"export", "FILE -o OUT.csv", "the table as a CHIRP CSV file", 1, {"-o"}, {"-o"}, false,
         command_export},
        {"import", "IN.csv -o FILE [--strict]",
         "a CHIRP CSV file or a radio image into a channel file", 1, {"-o", "--strict"}, {"-o"},
         false, command_import},
        {"image", "FILE -o IMAGE [--from IMAGE | --size N] [--strict]",
         "the table in a radio image as a Write puts it in a radio (.hex: Intel HEX)", 1,
         {"-o", "--from", "--size", "--strict"}, {"-o"}, false, command_image},
        // The plan commands (plans.cpp): a plan's lint, and two plans compared.
        {"check", "FILE [--allow RANGES]",
         "a plan's lint: identical channels, channels outside the allowed bands, ...", 1,
         {"--allow"}, {}, false, command_check},
        {"diff", "A B [--bytes] [--fast]",
         "two plans (FILE or radio) compared channel by channel; --bytes: as written", 2,
         {"--bytes", "--fast"}, {}, false, command_diff},
        // The workshop's records: plans told apart, what each radio got, the backups.
        {"fingerprint", "FILE | radio [--fast]",
         "the plan's fingerprint: 16 hex digits of the SHA-256 of its channel file", 1,
         {"--fast"}, {}, false, command_fingerprint},
        {"sheet", "FILE -o OUT [--title TEXT] [--allow RANGES]",
         "the table and a band chart to print: OUT.pdf (A4 pages), OUT.png or OUT.svg", 1,
         {"-o", "--title", "--allow"}, {"-o"}, false, command_sheet},
        {"log", "[--plan FILE] [--port PORT] [--since DATE] | --verify",
         "the programming log's lines that match, aligned; --verify: check its chain", 0,
         {"--plan", "--since", "--verify"}, {}, false, command_log},
        {"backups", "[--keep N]",
         "the backups, newest first, with port and plan; --keep N: remove all but N",
         0, {"--keep"}, {}, false, command_backups},
        {"program", "FILE --port PORT [--port PORT]... [--count N] [--allow RANGES] [--force]",
         "one plan into N radios (default: one a port), every port at once", 1,
         {"--count", "--allow", "--force"}, {"--port"}, false, command_program},
        // The editing commands (edit_commands.cpp): a plan changed and written as a channel file.
        {"merge", "BASE ADD -o OUT [--at ROW] [--replace] [--strict] [--dry-run]",
         "ADD's channels into BASE, each at its number or (--at) in BASE's empty rows", 2,
         {"-o", "--at", "--replace", "--strict", "--dry-run"}, {"-o"}, false, command_merge},
        {"sort", "FILE -o OUT [--by receive|transmit|tone] [ROWS] [--strict] [--dry-run]",
         "the channels of ROWS (all) sorted, by receive frequency unless --by, and packed", 1,
         {"-o", "--by", "--strict", "--dry-run"}, {"-o"}, false, command_sort, 1},
        {"move", "FILE ROWS --to ROW -o OUT [--insert] [--strict] [--dry-run]",
         "the block of rows N-M to ROW on; --insert: the rows from ROW on move down", 2,
         {"--to", "-o", "--insert", "--strict", "--dry-run"}, {"--to", "-o"}, false, command_move},
        {"set", "FILE ROWS FIELD=VALUE... -o OUT [--strict] [--dry-run]",
         "receive, offset, mode or tone of the channels of ROWS set", 3,
         {"-o", "--strict", "--dry-run"}, {"-o"}, false, command_set, -1},
        {"blank", "FILE ROWS -o OUT [--strict] [--dry-run]", "the rows of ROWS emptied", 2,
         {"-o", "--strict", "--dry-run"}, {"-o"}, false, command_blank},
    };
    return table;
}

// Options and whether each takes a value.
struct option_kind {
    std::string_view name;
    bool takes_value;
};
constexpr auto known_options = std::to_array<option_kind>({
    {"--port", true},
    {"--count", true},
    {"-o", true},
    {"--fast", false},
    {"--changed-only", false},
    {"--no-backup", false},
    {"--csv", false},
    {"--from", true},
    {"--size", true},
    {"--strict", false},
    {"--allow", true},
    {"--force", false},
    {"--bytes", false},
    {"--title", true},
    {"--plan", true},
    {"--since", true},
    {"--verify", false},
    {"--keep", true},
    {"--at", true},
    {"--replace", false},
    {"--by", true},
    {"--to", true},
    {"--insert", false},
    {"--dry-run", false},
});

const option_kind* find_option(std::string_view name) {
    for (const auto& o : known_options)
        if (o.name == name) return &o;
    return nullptr;
}

const command* find_command(std::string_view name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

std::string help_text() {
    std::string text = "usage: axt-cli [--port PORT] COMMAND [ARGUMENTS]\n";
    for (const auto& c : commands()) {
        text += "  ";
        text += c.name;
        if (!c.synopsis.empty()) {
            text += ' ';
            text += c.synopsis;
        }
        text += "\n      ";
        text += c.summary;
        text += '\n';
    }
    text +=
        "  axt-cli --help | --version\n"
        "PORT is LPT1, LPT2 or LPT3 (as AXT_LPT1..AXT_LPT3 say; the default is the port axt has\n"
        "chosen), or what a port is:\n";
    for (const link_backend& b : link_backends) {
        text += "    ";
        text += b.form;
        for (std::string_view help = b.help; !help.empty();) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            text += "\n        ";
            text += help.substr(0, end);
            help.remove_prefix(std::min(end + 1, help.size()));
        }
        text += '\n';
    }
    text +=
        "A CSV file's names, comments, skip marks, powers and NFM are not kept: each kind is\n"
        "said on standard error; --strict refuses such a file instead.\n"
        "RANGES are transmit bands in MHz, comma-separated (144-148,430-440); without\n"
        "--allow, $XDG_CONFIG_HOME/axt/bands lists them, one a line. With either, write,\n"
        "restore and program refuse a table that transmits outside them; --force writes it\n"
        "anyway.\n"
        "ROWS are rows 000-199: N, N-M or a comma list of both (0-9,50-59). FIELD is\n"
        "receive, offset, mode or tone. merge, sort, move, set and blank write a channel\n"
        "file (OUT may be the file read) and print each changed channel as diff does;\n"
        "--dry-run prints it and writes nothing.\n"
        "Exit status: 0 success, exactly as said; 1 verify or diff found differences,\n"
        "check findings, or log --verify a line that does not follow; 2 usage (a port of no\n"
        "known kind, a bad port option, ch341: with several adapters attached or --allow\n"
        "included); 3 a file (the bands file included) cannot be read, parsed or\n"
        "written; 4 the port cannot be opened or no radio answers; 5 a transfer failed\n"
        "(program: a radio failed, the others programmed);\n"
        "6 the table does not fit the radio or the image, or restore's image is not the\n"
        "radio's size; 7 a channel transmits outside the allowed bands; 8 an edit refused\n"
        "(a collision, too few rows, a bad value or one the radio cannot hold), nothing\n"
        "written; 130, 143 stopped by SIGINT (Ctrl-C) or SIGTERM.\n"
        "man axt-cli lists them per command.\n";
    return text;
}

// ---- the table for the shells' completion --------------------------------------------------
// `axt-cli --complete-table` prints the command table for the completion functions of bash and
// zsh, which ask for it at each Tab, so that a command or an option added to the table is
// completed with no change to them. One record a line, fields separated by tabs:
//   command NAME SUMMARY
//   file    NAME METAVARIABLE EXTENSIONS          the command's file arguments, in order
//   option  NAME OPTION [METAVARIABLE EXTENSIONS]  the last two for an option with a value
//   word    NAME METAVARIABLE WORDS                an argument that is no file, in its place
//                                                  among the file records
//   port    WORD SUMMARY                           a value --port is offered: a printer port, a
//                                                  kind's prefix, a port attached now
// EXTENSIONS are the file names offered, by extension, space-separated, lower case; empty:
// any file (or, for an option's value, none). WORDS are the words offered, space-separated
// (none: nothing is offered); one ending in "=" is the start of a word, completed without a
// blank after it. The metavariables are the synopsis's; one followed by "..." in the synopsis
// ends in "..." here, and the argument repeats. An option's METAVARIABLE of words joined by
// "|" (receive|transmit|tone) lists the values it takes.

// The files a metavariable of the synopses names, by their extensions: its command's own
// kind first, then the one of every command.
struct file_kind {
    std::string_view command;  // empty: every command
    std::string_view metavariable;
    std::string_view extensions;
};
constexpr std::array<file_kind, 10> file_kinds = {{
    {"", "FILE", "txt csv bin hex"},  // a plan in any form axt opens
    {"", "A", "txt csv bin hex"},     // diff's two plans
    {"", "B", "txt csv bin hex"},
    {"", "BASE", "txt csv bin hex"},  // merge's two plans
    {"", "ADD", "txt csv bin hex"},
    {"", "IMAGE", "bin hex"},
    {"", "IN.csv", "csv bin hex"},    // import takes a radio image too
    {"", "OUT.csv", "csv"},
    {"sheet", "OUT", "pdf png svg"},
    {"", "OUT", "txt"},               // the channel file an editing command writes
}};

std::string_view extensions_of(std::string_view command, std::string_view metavariable) {
    for (const bool own : {true, false})
        for (const auto& k : file_kinds)
            if (k.metavariable == metavariable && (own ? k.command == command : k.command.empty()))
                return k.extensions;
    return {};
}

// The words offered for an argument of the synopses that is no file; none for a file.
std::optional<std::string> word_choices(std::string_view metavariable) {
    if (metavariable == "ROWS") return "";
    if (metavariable == "FIELD=VALUE") return set_field_words();
    return std::nullopt;
}

// The synopsis's words without brackets, alternation bars and repetition marks.
std::vector<std::string_view> synopsis_words(std::string_view synopsis) {
    std::vector<std::string_view> words;
    while (!synopsis.empty()) {
        const std::size_t end = std::min(synopsis.find(' '), synopsis.size());
        std::string_view word = synopsis.substr(0, end);
        synopsis.remove_prefix(std::min(end + 1, synopsis.size()));
        while (!word.empty() && (word.front() == '[' || word.front() == '(')) word.remove_prefix(1);
        while (!word.empty() && (word.back() == ']' || word.back() == ')' || word.back() == '.'))
            word.remove_suffix(1);
        if (!word.empty() && word != "|") words.push_back(word);
    }
    return words;
}

std::string completion_table() {
    std::string table;
    const auto record = [&table](std::initializer_list<std::string_view> fields) {
        std::string_view separator;
        for (const std::string_view f : fields) {
            table += separator;
            table += f;
            separator = "\t";
        }
        table += '\n';
    };
    for (const auto& c : commands()) {
        record({"command", c.name, c.summary});
        // A synopsis's option with a value is followed by the value's metavariable; any
        // other word not an option is a file argument.
        std::map<std::string_view, std::string_view> values;
        std::vector<std::string_view> files;
        const std::vector<std::string_view> words = synopsis_words(c.synopsis);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const option_kind* o = words[i].starts_with("-") ? find_option(words[i]) : nullptr;
            if (o == nullptr) {
                if (!words[i].starts_with("-")) files.push_back(words[i]);
            } else if (o->takes_value && i + 1 < words.size()) {
                values[o->name] = words[++i];
            }
        }
        const std::size_t taken =
            c.more_words < 0 ? files.size() : static_cast<std::size_t>(c.files + c.more_words);
        for (std::size_t i = 0; i < files.size() && i < taken; ++i) {
            const std::optional<std::string> words = word_choices(files[i]);
            if (!words) {
                record({"file", c.name, files[i], extensions_of(c.name, files[i])});
                continue;
            }
            const bool repeats = c.synopsis.find(std::string(files[i]) + "...") != std::string_view::npos;
            record({"word", c.name, std::string(files[i]) + (repeats ? "..." : ""), *words});
        }
        for (const std::string_view name : c.options) {
            const option_kind* o = find_option(name);
            if (o == nullptr || !o->takes_value) {
                record({"option", c.name, name});
                continue;
            }
            const std::string_view metavariable = values.count(name) ? values[name] : "VALUE";
            record({"option", c.name, name, metavariable, extensions_of(c.name, metavariable)});
        }
    }
    for (const std::string_view lpt : {"LPT1", "LPT2", "LPT3"}) record({"port", lpt, "printer port"});
    // Each kind whose description has parts, by its prefix; then the ports there are now.
    for (const link_backend& b : link_backends)
        if (b.prefix.ends_with(':')) record({"port", b.prefix, b.form});
    for (const link_backend& b : link_backends)
        if (b.attached != nullptr)
            for (const std::string& port : b.attached()) record({"port", port, "attached"});
    return table;
}

struct parsed {
    const command* chosen = nullptr;
    arguments args;
    bool help = false, version = false, completion = false;
};

// Splits the command line; 0 when it is sound, else the usage error's status.
int parse(int argc, char** argv, parsed& p) {
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--help") { p.help = true; continue; }
        if (word == "--version") { p.version = true; continue; }
        if (word == "--complete-table") { p.completion = true; continue; }
        std::string value;
        bool has_value = false;
        if (const auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
            value = std::string(word.substr(eq + 1));
            has_value = true;
            word = word.substr(0, eq);
        }
        if (word.starts_with("-") && word.size() > 1) {
            const option_kind* o = find_option(word);
            if (o == nullptr) return usage_error("unknown option " + escape_controls(word));
            if (o->takes_value && !has_value) {
                if (i + 1 >= argc) return usage_error("option " + escape_controls(word) + " needs a value");
                value = argv[++i];
            } else if (!o->takes_value && has_value) {
                return usage_error("option " + escape_controls(word) + " takes no value");
            }
            // Only --port may come again (program takes several ports); a second value of any
            // other option would leave one of the two unheeded.
            if (word != "--port" && p.args.has(std::string(word)))
                return usage_error("option " + std::string(word) + " given twice");
            p.args.options[std::string(word)] = value;
            if (word == "--port") p.args.ports.push_back(value);
            continue;
        }
        if (p.chosen == nullptr) {
            p.chosen = find_command(word);
            if (p.chosen == nullptr) return usage_error("unknown command " + escape_controls(word));
            continue;
        }
        p.args.files.emplace_back(word);
    }
    if (p.help || p.version || p.completion) return 0;
    if (p.chosen == nullptr) return usage_error("no command given");
    const command& c = *p.chosen;
    // Only program puts one plan into the radios of several ports.
    if (p.args.ports.size() > 1 && c.run != command_program)
        return usage_error(std::string(c.name) + " takes one --port");
    for (const auto& [name, v] : p.args.options) {
        if (name == "--port") continue;
        if (std::find(c.options.begin(), c.options.end(), name) == c.options.end())
            return usage_error(std::string(c.name) + " takes no option " + name);
    }
    for (const auto name : c.required)
        if (!p.args.has(std::string(name)))
            return usage_error(std::string(c.name) + " needs " + std::string(name));
    // Every command reads --port, so a script that always passes one learns of a bad one
    // whatever the command; one that uses no radio then takes no further notice of it.
    for (const std::string& port : p.args.ports) {
        link_description d;
        if (const int status = parse_port(port, d); status != 0) return status;
    }
    const int words = static_cast<int>(p.args.files.size());
    if (words < c.files || (c.more_words >= 0 && words > c.files + c.more_words))
        return usage_error("usage: axt-cli " + std::string(c.name) + " " + std::string(c.synopsis));
    return 0;
}

// A radio command's millisecond waits end as close to their deadlines as the system allows.
int run_command(const command& c, const arguments& args) {
    if (!c.uses_radio) return c.run(args);
    const precise_sleeps timing;
    return c.run(args);
}

}  // namespace

int run(int argc, char** argv) {
    error_program_name = std::string(program_name);
    dos_take_names_exactly();  // a path the user names is that file, in every command
    keep_error_lines();
    ignore_file_size_signal();
    parsed p;
    if (const int status = parse(argc, argv, p); status != 0) return status;
    if (p.help) {
        print(help_text());
        return exit_ok;
    }
    if (p.completion) {
        print(completion_table());
        return exit_ok;
    }
    if (p.version) {
        print(std::string(program_name) + " " + std::string(axt::program_version) + "\n");
        return exit_ok;
    }
    signal_hold_begin();
    axt::init_program_dir();
    axt::new_channel_list();
    if (p.chosen->uses_radio) {
        if (const int status = prepare_radio(p.args); status != exit_ok) {
            signal_hold_end();
            return status;
        }
    }
    const int status = run_command(*p.chosen, p.args);
    axt::release_port();  // the port is held only for the length of the command
    // A held signal ends the program as that signal would have, the port and files whole.
    if (const int sig = signal_hold_end()) end_as_signal(sig);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        message("cannot write standard output");
        return exit_file;
    }
    return status;
}

}  // namespace cli
