// axt-cli's commands of the workshop's records: fingerprint, log and backups.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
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

// Each line of the log in turn, to `take` (the line, its number from 1, whether a line feed
// ends it); false when `take` says to stop. A log that does not exist yet reads as empty.
// 0, or exit_file after the message.
template <typename take_fn>
int each_log_line(const std::string& path, take_fn take) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return exit_ok;
        message(escape_controls(path) + ": " + std::strerror(errno));
        return exit_file;
    }
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number)
        if (!take(line, number, !in.eof())) return exit_ok;
    if (in.bad()) {
        message(escape_controls(path) + ": " + std::strerror(errno));
        return exit_file;
    }
    return exit_ok;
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

int verify_log(const std::string& path) {
    axt::log_chain chain;
    std::string reason;
    bool whole = true;
    const int status = each_log_line(path, [&](const std::string& line, std::size_t number, bool lf) {
        whole = lf && chain.follows(line, reason);
        if (!lf) reason = "no line feed ends it";
        if (!whole)
            message(escape_controls(path) + ": line " + std::to_string(number) +
                    " does not follow the line before (" + reason + ")");
        return whole;
    });
    if (status != exit_ok) return status;
    if (!whole) return exit_differs;
    print(escape_controls(path) + ": " + std::to_string(chain.lines) +
          (chain.lines == 1 ? " line" : " lines") + ", each following the one before\n");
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

// The port and plan of the command that took each backup, where the log names it.
std::map<std::string, axt::log_entry> takers_of_backups() {
    std::map<std::string, axt::log_entry> takers;
    each_log_line(axt::log_path(), [&takers](const std::string& line, std::size_t, bool) {
        axt::log_record r;
        if (axt::parse_log_line(line, r) && !r.entry.backup.empty()) takers[r.entry.backup] = r.entry;
        return true;
    });
    return takers;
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
    std::vector<std::vector<std::string>> rows = {
        {"TIME", "PROGRAM", "COMMAND", "PORT", "RESULT", "CHANNELS", "FINGERPRINT", "PLAN",
         "BACKUP", "FAILURE"}};
    int status = exit_ok;
    const int read = each_log_line(path, [&](const std::string& line, std::size_t number, bool) {
        axt::log_record r;
        if (!axt::parse_log_line(line, r)) {
            message(escape_controls(path) + ": line " + std::to_string(number) +
                    " is not a line of the log");
            status = exit_file;
            return true;
        }
        if (!filter.matches(r)) return true;
        const axt::log_entry& e = r.entry;
        rows.push_back({shown(r.time), shown(e.program), shown(e.command), shown(e.port),
                        shown(e.result), std::to_string(e.channels), shown(e.fingerprint),
                        shown(e.plan), shown(e.backup), shown(e.failure)});
        return true;
    });
    if (rows.size() > 1) print(aligned(rows));
    return read != exit_ok ? read : status;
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
    const std::map<std::string, axt::log_entry> takers = takers_of_backups();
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
