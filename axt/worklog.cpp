// The programming log: its lines written whole under a lock, chained, and followed by the
// head. Reading it back is worklog_read.cpp.
#include "axt/worklog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "axt/config.h"
#include "axt/fingerprint.h"
#include "platform/os/escape.h"
#include "platform/os/files.h"
#include "platform/os/unique_fd.h"
#include "platform/pc/signal_hold.h"

namespace axt {

namespace {

constexpr const char* state_variable = "XDG_STATE_HOME";
constexpr const char* state_fallback = ".local/state";
constexpr const char* log_name = "log";

std::string system_reason() { return std::strerror(errno); }

// The log's last line as written (without its line feed), read backwards from the end, whether
// the file ends in a line feed, and whether the line is longer than a line of the log (then
// only its end is read); false with errno when it cannot be read.
bool read_last_line(int fd, off_t size, std::string& line, bool& ends_in_lf, bool& too_long) {
    line.clear();
    ends_in_lf = true;
    too_long = false;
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
            too_long = line.size() > log_line_limit;
            return true;
        }
        line.insert(0, piece);
        if (line.size() > log_line_limit) {
            too_long = true;
            return true;
        }
        end = start;
    }
    return true;
}

// The bytes at the end of the log, all of them or none: the room is taken first where the file
// system can (so a full disk fails before a byte is written), and a write cut short is taken
// back. False with errno.
bool append_whole(int fd, off_t size, std::string_view bytes) {
    // Fails harmlessly where the file system keeps no room aside; the write then tells.
    (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, size, static_cast<off_t>(bytes.size()));
    if (write_fully(fd, bytes) && ::fdatasync(fd) == 0) return true;
    const int why = errno ? errno : ENOSPC;
    (void)::ftruncate(fd, size);
    errno = why;
    return false;
}

// The head replaced whole: a new file beside it, on disk, renamed over it. False with errno.
bool replace_head(const std::string& path, const log_head& head) {
    temporary_file file;
    return file.create_beside(path) && file.write_durably(log_head_text(head)) && file.rename_to(path);
}

// The field cut to at most `room` bytes, ending in the cut mark, never inside an escape or a
// UTF-8 sequence.
std::string cut_field(std::string_view escaped, std::size_t room) {
    if (escaped.size() <= room) return std::string(escaped);
    std::size_t keep = room > cut_mark.size() ? room - cut_mark.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(escaped[keep]) & 0xC0) == 0x80) --keep;
    // A backslash begins an escape of two: an odd run of them before the cut would split one.
    std::size_t backslashes = 0;
    while (backslashes < keep && escaped[keep - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) --keep;
    return std::string(escaped.substr(0, keep)) + std::string(cut_mark);
}

// The log opened for appending, the user's own regular file, and locked against every other
// writer; false with the reason.
bool open_locked(const std::string& path, unique_fd& fd, std::string& reason) {
    // Never waiting on a FIFO or a device put in the log's place.
    fd.reset(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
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
        reason = not_regular_file_reason(st.st_mode);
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

// The count of lines the head names after the line that follows previous_link, or none where
// the head must stay as it is. A head that names the last line is counted on; any other is
// checked against the whole log, and is brought up only where a writer left it so (none yet in
// a log of the older form, one behind by an older build or a crash), never over lines cut off
// or changed.
std::optional<std::size_t> head_lines_after(int fd, const std::string& path, off_t size,
                                            const std::string& previous_link) {
    log_source source;
    source.exists = true;
    source.length = size;
    read_log_head(log_head_path(path), source);
    if (source.head_state == log_source::head_kind::present && source.head.link == previous_link &&
        (source.head.lines > 0) == (size > 0))
        return source.head.lines + 1;
    source.fd.reset(::dup(fd));
    if (!source.fd.valid()) return std::nullopt;
    const log_check check = check_log(source);
    if (!check.sound()) return std::nullopt;
    return check.lines + 1;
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

std::string log_head_path(const std::string& log) { return log + ".head"; }

std::string log_line_text(const std::string& time, const log_entry& entry,
                          std::string_view previous_link) {
    const std::string channels = std::to_string(entry.channels);
    std::array<std::string, log_field_count - 1> fields = {
        escape_field(time),         escape_field(entry.program), escape_field(entry.command),
        escape_field(entry.port),   escape_field(entry.plan),    escape_field(entry.fingerprint),
        escape_field(entry.result), channels,                    escape_field(entry.backup),
        escape_field(entry.failure),
    };
    // Within a line of the log: the longest field is cut until the line fits (a failure of
    // many messages, a port given as a megabyte of text).
    const std::size_t fixed = fields.size() + chain_mark.size() + link_digits;
    for (;;) {
        std::size_t total = fixed;
        for (const std::string& f : fields) total += f.size();
        if (total <= log_line_limit) break;
        std::string& longest = *std::max_element(fields.begin(), fields.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        const std::size_t over = total - log_line_limit;
        longest = cut_field(longest, longest.size() > over ? longest.size() - over : 0);
    }
    std::string line;
    for (const std::string& f : fields) line += f + '\t';
    line += chain_mark;
    return line + short_sha256(std::string(previous_link) + line);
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
    // The chain and the head are read under the same lock the line and the head are written
    // under, so no other writer comes between the line before and this one, or a line and its
    // head.
    struct stat st {};
    std::string previous;
    bool ends_in_lf = true, too_long = false;
    if (::fstat(fd.get(), &st) != 0 ||
        !read_last_line(fd.get(), st.st_size, previous, ends_in_lf, too_long)) {
        error = failed + path + ": " + system_reason();
        return false;
    }
    // A line that is none of the log breaks the chain where it stands, whatever follows it.
    const std::string previous_link =
        st.st_size == 0 || too_long ? std::string(first_link) : link_of(previous);
    const std::optional<std::size_t> head_lines =
        head_lines_after(fd.get(), path, st.st_size, previous_link);
    const std::string line = log_line_text(log_time_now(), entry, previous_link);
    // A last line without its line feed (cut by a crash) stays a line of its own; the chain
    // then shows it.
    const std::string text = (ends_in_lf ? "" : "\n") + line + '\n';
    // A signal waits until the line and its head are both on disk, or both taken back.
    const signal_hold_inner_scope whole;
    if (!append_whole(fd.get(), st.st_size, text)) {
        error = failed + path + ": " + system_reason();
        return false;
    }
    if (head_lines && !replace_head(log_head_path(path), {*head_lines, link_of(line)})) {
        reason = system_reason();
        if (::ftruncate(fd.get(), st.st_size) != 0 || ::fdatasync(fd.get()) != 0)
            reason += "; the line stays without its head";
        error = failed + log_head_path(path) + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace axt
