// axt-cli's commands of the workshop's records: fingerprint, log and backups.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "axt/backup.h"
#include "axt/fingerprint.h"
#include "axt/plan.h"
#include "axt/worklog.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"

namespace cli {

namespace {

// The word that names the radio's plan where a command takes a plan.
constexpr std::string_view radio_word = "radio";

// ---- the log read back ---------------------------------------------------------------------

// The lines that are no lines of the log named one by one, then counted.
constexpr std::size_t named_faults = 10;

// A log that cannot be read: its path and the reason; exit_file.
int log_unreadable(const std::string& path, const std::string& reason) {
    message(escape_controls(path) + ": " + reason);
    return exit_file;
}

// Columns padded to the widest of each, two blanks apart; the last one as it is.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        while (line.ends_with(' ')) line.pop_back();
        text += line + "\n";
    }
    return text;
}

// The listing's columns: each of a fixed width, so that a row is printed as soon as it is
// read; a longer value is cut, "…" where its characters were left out (a path keeps its end,
// where its file's name is).
struct log_column {
    const char* heading;
    std::size_t width;  // in characters
    bool keeps_end = false;
};
constexpr std::array<log_column, 10> log_columns = {{
    {"TIME", 25}, {"PROGRAM", 7}, {"COMMAND", 7}, {"PORT", 40}, {"RESULT", 7}, {"CHANNELS", 8},
    {"FINGERPRINT", 16}, {"PLAN", 64, true}, {"BACKUP", 64, true}, {"FAILURE", 120},
}};

// The characters of UTF-8 text (escaped text is well-formed: a byte that starts no sequence
// is a character of its own).
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Where the text's first `count` characters end.
std::size_t end_of_characters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (starts_character(text[i]) && characters++ == count) return i;
    return text.size();
}

// The text in exactly the column's width: padded with blanks, or cut with the mark.
void put_cell(std::string& row, std::string_view text, const log_column& column) {
    const std::size_t characters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts_character));
    if (characters <= column.width) {
        row.append(text);
        row.append(column.width - characters, ' ');
    } else if (column.keeps_end) {
        row.append(axt::cut_mark);
        row.append(text.substr(end_of_characters(text, characters - (column.width - 1))));
    } else {
        row.append(text.substr(0, end_of_characters(text, column.width - 1)));
        row.append(axt::cut_mark);
    }
}

// One row of the listing, two blanks between columns, no blank at its end.
std::string listing_row(const std::array<std::string, log_columns.size()>& cells) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        put_cell(row, cells[i], log_columns[i]);
        row += "  ";
    }
    while (row.ends_with(' ')) row.pop_back();
    return row + "\n";
}

std::string listing_heading() {
    std::array<std::string, log_columns.size()> cells;
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = log_columns[i].heading;
    return listing_row(cells);
}

std::string shown(const std::string& field) { return field.empty() ? "-" : escape_controls(field); }

// What a line of the log must match to be listed.
struct log_filter {
    std::optional<std::string> plan_path, fingerprint, port;
    std::optional<std::time_t> since;

    bool matches(const axt::log_record& r) const {
        if (plan_path && r.entry.plan != *plan_path && r.entry.fingerprint != *fingerprint)
            return false;
        if (port && r.entry.port != *port) return false;
        if (since) {
            const std::optional<std::time_t> at = axt::instant_of(r.time);
            if (!at || *at < *since) return false;
        }
        return true;
    }
};

int filter_of(const arguments& args, log_filter& filter) {
    if (args.has("--plan")) {
        const std::string& file = args.value("--plan");
        if (!load_table(file)) return exit_file;
        filter.plan_path = axt::absolute_path(file);
        filter.fingerprint = axt::plan_fingerprint(axt::current_plan());
    }
    if (args.has("--port")) filter.port = args.value("--port");
    if (args.has("--since")) {
        filter.since = axt::instant_of(args.value("--since"));
        if (!filter.since)
            return usage_error("--since takes a date as 2026-03-01 or 2026-03-01T14:05, not " +
                               escape_controls(args.value("--since")));
    }
    return exit_ok;
}

// Where the chain breaks: the line and the one before it it does not follow.
std::string break_text(std::size_t line) {
    return "line " + std::to_string(line) +
           (line == 1 ? " does not begin the log" : " does not follow line " + std::to_string(line - 1));
}

std::string lines_text(std::size_t lines) {
    return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

// What the check adds to its count where the head is where a writer leaves it.
std::string head_note(const axt::log_check& c) {
    const std::string named = std::to_string(c.head_lines);
    using v = axt::log_check::head_verdict;
    switch (c.head) {
    case v::not_yet:
        return c.lines == 0 ? ""
                            : "; no head yet, as an older build wrote every line: lines cut off the end would not show";
    case v::older_build:
        return "; the head names line " + named + ": the lines after it were appended by an older build";
    case v::crash:
        return "; the head names line " + named + ": a crash came between line " +
               std::to_string(c.current_after_head) + " and the head";
    default: return "";
    }
}

// What is wrong with a head that is not where any writer leaves it.
std::string head_fault(const axt::log_check& c, const axt::log_source& source) {
    const std::string named = std::to_string(c.head_lines);
    using v = axt::log_check::head_verdict;
    switch (c.head) {
    case v::missing:
        return "missing, though the lines are of the current form from line " +
               std::to_string(c.first_current) + ": lines cut off the end would not show";
    case v::unreadable: return source.head_reason;
    case v::ahead:
        return "names " + lines_text(c.head_lines) + ", the log holds " + lines_text(c.lines) +
               ": lines were cut off the end";
    case v::other_line:
        return "line " + named + " is not the line it names: lines were cut off the end and others "
               "written, or the head was changed";
    default:
        return "names line " + named + ", but lines of the current form follow it up to line " +
               std::to_string(c.current_after_head) + ", which no writer leaves: the head was put back";
    }
}

int verify_log(const std::string& path) {
    axt::log_source source;
    std::string reason;
    if (!axt::open_log(path, source, reason)) return log_unreadable(path, reason);
    const axt::log_check c = axt::check_log(source);
    if (c.read_failed) return log_unreadable(path, c.reason);
    if (c.broken_at != 0) {
        message(escape_controls(path) + ": " + break_text(c.broken_at) + " (" + c.reason + ")");
        return exit_differs;
    }
    if (!c.sound()) {
        message(escape_controls(axt::log_head_path(path)) + ": " + head_fault(c, source));
        return exit_differs;
    }
    print(escape_controls(path) + ": " + lines_text(c.lines) + ", each following the one before" +
          head_note(c) + "\n");
    return exit_ok;
}

// ---- the backups ---------------------------------------------------------------------------

struct backup_file {
    std::string name, path;
    std::string time;       // 2026-03-01 14:05:09, from the name
    long long order = 0;    // YYYYMMDDHHMMSS
    int second_in = 1;      // 1, or the N of -N
    long long size = 0;
};

// A name save_backup gives: YYYYMMDD-HHMMSS.bin or YYYYMMDD-HHMMSS-N.bin.
bool backup_named(const std::string& name, backup_file& b) {
    const auto digits = [&](std::size_t from, std::size_t count) {
        return name.size() >= from + count &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                           name.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(0, 8) || name.size() < 19 || name[8] != '-' || !digits(9, 6)) return false;
    std::string_view rest = std::string_view(name).substr(15);
    if (!rest.ends_with(".bin")) return false;
    rest.remove_suffix(4);
    if (!rest.empty()) {
        if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-') return false;
        rest.remove_prefix(1);
        if (rest.find_first_not_of("0123456789") != std::string_view::npos) return false;
        b.second_in = std::stoi(std::string(rest));
    }
    b.name = name;
    b.order = std::stoll(name.substr(0, 8) + name.substr(9, 6));
    b.time = name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2) + " " +
             name.substr(9, 2) + ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
    return true;
}

// The backups in the folder, newest first; 0, or exit_file after the message.
int backups_in(const std::string& folder, std::vector<backup_file>& found) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        if (errno == ENOENT) return exit_ok;
        message(escape_controls(folder) + ": " + std::strerror(errno));
        return exit_file;
    }
    while (const dirent* e = ::readdir(dir)) {
        backup_file b;
        struct stat st {};
        b.path = folder + "/" + e->d_name;
        if (!backup_named(e->d_name, b) || ::lstat(b.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        b.size = static_cast<long long>(st.st_size);
        found.push_back(b);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const backup_file& a, const backup_file& b) {
        return a.order != b.order ? a.order > b.order : a.second_in > b.second_in;
    });
    return exit_ok;
}

// The port and plan of the command that took each of the backups found, where the log names
// it; exit_file after the message when the log cannot be read.
int takers_of_backups(const std::vector<backup_file>& found, std::map<std::string, axt::log_entry>& takers) {
    for (const backup_file& b : found) takers.emplace(b.path, axt::log_entry{});
    const std::string path = axt::log_path();
    axt::log_source source;
    std::string reason;
    if (!axt::open_log(path, source, reason)) return log_unreadable(path, reason);
    std::map<std::string, axt::log_entry> named;
    const bool read = axt::each_log_line(source, [&](const axt::log_line& line) {
        axt::log_record r;
        if (!line.too_long && axt::parse_log_line(line.text, r)) {
            const auto taker = takers.find(r.entry.backup);
            if (taker != takers.end()) named[taker->first] = r.entry;
        }
        return true;
    }, reason);
    takers = std::move(named);
    return read ? exit_ok : log_unreadable(path, reason);
}

}  // namespace

// The plan of a file (a CSV file with a new table's options), or the one the radio holds, read
// as read reads it.
int command_fingerprint(const arguments& args) {
    const std::string& file = args.files[0];
    if (file == radio_word) {
        const precise_sleeps timing;
        if (const int status = prepare_radio(args); status != exit_ok) return status;
        if (const int status = read_radio_table(); status != exit_ok) return status;
    } else {
        if (args.has("--fast")) return usage_error("fingerprint takes --fast only for the radio");
        if (!load_table(file)) return exit_file;
    }
    print(axt::plan_fingerprint(axt::current_plan()) + "\n");
    return exit_ok;
}

int command_log(const arguments& args) {
    const std::string path = axt::log_path();
    if (args.has("--verify")) {
        if (args.has("--plan") || args.has("--port") || args.has("--since"))
            return usage_error("log --verify checks the whole log: it takes no --plan, --port or --since");
        return verify_log(path);
    }
    log_filter filter;
    if (const int status = filter_of(args, filter); status != exit_ok) return status;
    axt::log_source source;
    std::string reason;
    if (!axt::open_log(path, source, reason)) return log_unreadable(path, reason);
    bool headed = false;
    std::size_t faults = 0;
    const bool read = axt::each_log_line(source, [&](const axt::log_line& line) {
        axt::log_record r;
        std::string why(axt::log_line_too_long);
        if (line.too_long || !axt::parse_log_line(line.text, r, why)) {
            if (++faults <= named_faults)
                message(escape_controls(path) + ": line " + std::to_string(line.number) +
                        " is not a line of the log (" + why + ")");
            return true;
        }
        if (!filter.matches(r)) return true;
        if (!headed) print(listing_heading());
        headed = true;
        const axt::log_entry& e = r.entry;
        print(listing_row({shown(r.time), shown(e.program), shown(e.command), shown(e.port),
                           shown(e.result), std::to_string(e.channels), shown(e.fingerprint),
                           shown(e.plan), shown(e.backup), shown(e.failure)}));
        return true;
    }, reason);
    if (faults > named_faults) {
        const std::size_t more = faults - named_faults;
        message(escape_controls(path) + ": and " + std::to_string(more) +
                (more == 1 ? " more line that is not a line of the log" : " more lines that are not lines of the log"));
    }
    if (!read) return log_unreadable(path, reason);
    return faults > 0 ? exit_file : exit_ok;
}

int command_backups(const arguments& args) {
    std::optional<std::size_t> keep;
    if (args.has("--keep")) {
        const std::string& text = args.value("--keep");
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return usage_error("--keep takes a number of backups, not " + escape_controls(text));
        keep = static_cast<std::size_t>(std::stoul(text));
    }
    std::vector<backup_file> found;
    if (const int status = backups_in(axt::backup_folder(), found); status != exit_ok) return status;
    int status = exit_ok;
    if (keep) {
        std::string removed;
        for (std::size_t i = *keep; i < found.size(); ++i) {
            if (::unlink(found[i].path.c_str()) == 0 || errno == ENOENT)
                removed += "removed " + escape_controls(found[i].path) + "\n";
            else {
                message(escape_controls(found[i].path) + ": " + std::strerror(errno));
                status = exit_file;
            }
        }
        print(removed);
        return status;
    }
    std::map<std::string, axt::log_entry> takers;
    status = takers_of_backups(found, takers);
    std::vector<std::vector<std::string>> rows = {{"TIME", "SIZE", "PORT", "PLAN", "BACKUP"}};
    for (const backup_file& b : found) {
        const auto taker = takers.find(b.path);
        const bool known = taker != takers.end();
        rows.push_back({b.time, std::to_string(b.size), known ? shown(taker->second.port) : "-",
                        known ? shown(taker->second.plan) : "-", escape_controls(b.path)});
    }
    if (rows.size() > 1) print(aligned(rows));
    return status;
}

}  // namespace cli
