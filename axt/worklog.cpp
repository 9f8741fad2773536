// The programming log: its lines written whole under a lock and chained, and read back.
#include "axt/worklog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "axt/config.h"
#include "axt/fingerprint.h"
#include "platform/os/escape.h"
#include "platform/os/unique_fd.h"

namespace axt {

namespace {

constexpr const char* state_variable = "XDG_STATE_HOME";
constexpr const char* state_fallback = ".local/state";
constexpr const char* log_name = "log";
constexpr std::size_t field_count = 11;

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

std::string system_reason() { return std::strerror(errno); }

// The log's last line as written (without its line feed), read backwards from the end, and
// whether the file ends in a line feed; false with errno when it cannot be read.
bool read_last_line(int fd, off_t size, std::string& line, bool& ends_in_lf) {
    line.clear();
    ends_in_lf = true;
    if (size == 0) return true;
    std::array<char, 4096> chunk{};
    off_t end = size;
    bool first = true;
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(chunk.size()) ? end - static_cast<off_t>(chunk.size()) : 0;
        const auto length = static_cast<std::size_t>(end - start);
        const ssize_t got = ::pread(fd, chunk.data(), length, start);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(length)) {
            if (got >= 0) errno = EIO;  // the file shrank under the lock: not ours to mend
            return false;
        }
        std::string_view piece(chunk.data(), length);
        if (first) {
            first = false;
            ends_in_lf = piece.back() == '\n';
            if (ends_in_lf) piece.remove_suffix(1);
        }
        const std::size_t lf = piece.rfind('\n');
        if (lf != std::string_view::npos) {
            line.insert(0, piece.substr(lf + 1));
            return true;
        }
        line.insert(0, piece);
        end = start;
    }
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    // O_APPEND puts the one write at the end; a write cut short (a full disk) is taken back
    // by the caller, so no half line stays.
    for (;;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == static_cast<ssize_t>(bytes.size())) return true;
        if (n >= 0) errno = ENOSPC;
        return false;
    }
}

// The log opened for appending, the user's own regular file, and locked against every other
// writer; false with the reason.
bool open_locked(const std::string& path, unique_fd& fd, std::string& reason) {
    fd.reset(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        reason = errno == ELOOP ? "a symbolic link, not the log" : system_reason();
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        reason = system_reason();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        reason = "owned by another user";
        return false;
    }
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) {
            reason = system_reason();
            return false;
        }
    return true;
}

int two_digits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return -1;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::string log_path() {
    return program_folder_path(state_variable, state_fallback) + "/" + log_name;
}

std::string absolute_path(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    return ec ? name : path.lexically_normal().string();
}

std::string chain_after(std::string_view line) { return short_sha256(line); }

std::string log_line_text(const std::string& time, const log_entry& entry,
                          std::string_view previous_line) {
    const std::array<std::string_view, field_count - 1> fields = {
        time,         entry.program, entry.command, entry.port,
        entry.plan,   entry.fingerprint, entry.result, {},
        entry.backup, entry.failure,
    };
    const std::string channels = std::to_string(entry.channels);
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += escape_field(i == 7 ? std::string_view(channels) : fields[i]);
        line += '\t';
    }
    return line + chain_after(previous_line);
}

bool parse_log_line(std::string_view line, log_record& record) {
    const std::vector<std::string_view> fields = split_fields(line);
    if (fields.size() != field_count) return false;
    const std::string_view channels = fields[7];
    if (channels.empty() || channels.size() > 6 ||
        channels.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    record.time = unescape_field(fields[0]);
    log_entry& e = record.entry;
    e.program = unescape_field(fields[1]);
    e.command = unescape_field(fields[2]);
    e.port = unescape_field(fields[3]);
    e.plan = unescape_field(fields[4]);
    e.fingerprint = unescape_field(fields[5]);
    e.result = unescape_field(fields[6]);
    e.channels = std::stoi(std::string(channels));
    e.backup = unescape_field(fields[8]);
    e.failure = unescape_field(fields[9]);
    record.chain = std::string(fields[10]);
    return true;
}

bool log_chain::follows(std::string_view line, std::string& reason) {
    ++lines;
    log_record record;
    if (!parse_log_line(line, record)) {
        reason = "not a line of the log";
        return false;
    }
    if (record.chain != chain_after(previous)) {
        reason = lines == 1 ? "its chain is not that of a first line"
                            : "its chain is not that of the line before";
        return false;
    }
    previous = std::string(line);
    return true;
}

std::string log_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[40];
    char offset[8];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(offset, sizeof offset, "%z", &local);  // +0100
    const std::string_view z(offset);
    return std::string(stamp) + std::string(z.substr(0, 3)) + ":" + std::string(z.substr(3));
}

namespace {

// A date's last day: 2027-02-30 is no date, though mktime would take it for 2027-03-02.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<std::time_t> instant_of(std::string_view text) {
    // YYYY-MM-DD
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::tm t{};
    const int century = two_digits(text, 0), year = two_digits(text, 2);
    const int month = two_digits(text, 5), day = two_digits(text, 8);
    if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1 ||
        day > days_in_month(century * 100 + year, month))
        return std::nullopt;
    t.tm_year = century * 100 + year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    std::size_t at = 10;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        const int hour = two_digits(text, at + 1), minute = two_digits(text, at + 4);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || text.size() < at + 6 ||
            text[at + 3] != ':')
            return std::nullopt;
        t.tm_hour = hour;
        t.tm_min = minute;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            const int second = two_digits(text, at + 1);
            if (second < 0 || second > 60) return std::nullopt;
            t.tm_sec = second;
            at += 3;
        }
    }
    const std::string_view zone = text.substr(at);
    if (zone.empty()) {
        t.tm_isdst = -1;
        const std::time_t local = std::mktime(&t);
        if (local == static_cast<std::time_t>(-1)) return std::nullopt;
        return local;
    }
    long offset = 0;
    if (zone != "Z") {
        const bool colon = zone.size() == 6 && zone[3] == ':';
        if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
        const int hours = two_digits(zone, 1), minutes = two_digits(zone, colon ? 4 : 3);
        if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) return std::nullopt;
        offset = (hours * 60L + minutes) * 60L * (zone[0] == '-' ? -1 : 1);
    }
    const std::time_t utc = ::timegm(&t);
    if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
    return utc - offset;
}

bool append_log(const log_entry& entry, std::string& error) {
    const std::string failed(log_failed_text);
    std::string folder_error;
    const std::string folder =
        make_program_folder(state_variable, state_fallback, {}, folder_error);
    if (folder.empty()) {
        error = failed + folder_error;
        return false;
    }
    const std::string path = folder + "/" + log_name;
    unique_fd fd;
    std::string reason;
    if (!open_locked(path, fd, reason)) {
        error = failed + path + ": " + reason;
        return false;
    }
    // The chain is read under the same lock the line is written under, so no other writer
    // comes between the line before and this one.
    struct stat st {};
    std::string previous;
    bool ends_in_lf = true;
    if (::fstat(fd.get(), &st) != 0 || !read_last_line(fd.get(), st.st_size, previous, ends_in_lf)) {
        error = failed + path + ": " + system_reason();
        return false;
    }
    // A last line without its line feed (cut by a crash) stays a line of its own; the chain
    // then shows it.
    std::string text = ends_in_lf ? "" : "\n";
    text += log_line_text(log_time_now(), entry, previous);
    text += '\n';
    if (!write_all(fd.get(), text) || ::fdatasync(fd.get()) != 0) {
        reason = system_reason();
        if (::ftruncate(fd.get(), st.st_size) != 0) reason += "; a piece of the line may be left";
        error = failed + path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace axt
