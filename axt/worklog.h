// The programming log: one line for each radio Write, restore, program and verify, from axt
// and axt-cli alike, so a workshop can say later which radio got which plan, and when.
//
// $XDG_STATE_HOME/axt/log (~/.local/state/axt/log by default; the folder private as the
// program's folders are). Each line is eleven fields, separated by tabs:
//   time  program  command  port  plan  fingerprint  result  channels  backup  failure  chain
// A tab, line feed or backslash inside a field is written as \t, \n or \\.
//
// The chain comes in two forms. A line of the older form carries the first 16 hex digits of
// the SHA-256 of the line before, exactly as written, without its line feed (for the first
// line, of the empty string): it guards every line but the last. A line of the current form
// carries "v2:" and its link, the first 16 hex digits of the SHA-256 of the link before it
// followed by the line itself up to and including the "v2:": it guards the lines before and
// itself. The link of a line of the older form is the SHA-256 (16 digits) of its text, that of
// the empty log e3b0c44298fc1c14, so a log of older lines then newer ones, or the other way
// round, is checked by each line's own rule.
//
// Beside the log, log.head holds the number of lines and the last line's link ("12\t<link>\n"),
// replaced whole under the log's lock after each line: lines cut off the end show, as does a
// head left behind by an older build or by a crash between the line and the head. It guards
// against accidents and casual edits, not a forger, who recomputes both.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace axt {

struct log_entry {
    std::string program;      // "axt" or "axt-cli"
    std::string command;      // "write", "restore", "verify", "program"
    std::string port;         // as given (--port value, or "LPT1")
    std::string plan;         // absolute path, axt's file name, or "(unsaved)"
    std::string fingerprint;  // of what was written or compared
    std::string result;       // ok differs failed stopped already forced
    int channels = 0;         // channels written
    std::string backup;       // the backup's path, or empty
    std::string failure;      // the message of a failure, or empty
};
// Appends one line to $XDG_STATE_HOME/axt/log and brings the head up to it (whole, O_APPEND,
// one write, under the exclusive lock, chained, signals held until both are on disk). False
// when it could not, with nothing of the line left: error names the path and the reason; the
// caller says it (axt-cli on stderr, axt in an error box) and its status is unchanged. The one
// writer of the log, for both programs.
bool append_log(const log_entry& entry, std::string& error);

// The text append_log's error begins with, before the path and the reason.
constexpr std::string_view log_failed_text = "cannot write the programming log: ";
// axt's error box for a log line that could not be written, after the Write: this, then the
// path and the reason.
constexpr const char* log_failed_message = "Cannot Write The Programming Log";

// The log's path (the folder neither made nor checked), and its head's.
std::string log_path();
std::string log_head_path(const std::string& log);

// A plan's path as the log holds it: absolute, without "." and ".." parts (links kept).
std::string absolute_path(const std::string& name);

// The plan field of a table that no file holds as it is.
constexpr std::string_view unsaved_plan = "(unsaved)";

// The longest line the log holds, without its line feed; a longer one is no line of the log.
// The writer shortens the failure field to keep within it.
constexpr std::size_t log_line_limit = 64 * 1024;
// Why a longer one is none.
constexpr std::string_view log_line_too_long = "longer than 64 KiB";
// The fields of a line, the chain's last.
constexpr std::size_t log_field_count = 11;
// The hex digits of a link and of the older form's chain.
constexpr std::size_t link_digits = 16;
// What marks where a field was cut, in the line as in the listing.
constexpr std::string_view cut_mark = "\u2026";  // …
// What marks a chain of the current form.
constexpr std::string_view chain_mark = "v2:";
// The link before the first line.
constexpr std::string_view first_link = "e3b0c44298fc1c14";

enum class chain_form { older, current };

// One line of the log as it is read back.
struct log_record {
    std::string time;   // ISO 8601 with its offset: 2026-03-01T14:05:09+01:00
    log_entry entry;
    chain_form form = chain_form::current;
    std::string chain;  // 16 hex digits: the older form's digest of the line before, or the
                        // current form's link (without its mark)
};
// The line as the log holds it, without its line feed, following a line whose link is
// previous_link (first_link for the first line).
std::string log_line_text(const std::string& time, const log_entry& entry,
                          std::string_view previous_link);
// A line's fields, unescaped; false with why when it is no line of the log: not eleven
// fields, a time that is no time, no count of channels, a chain of neither form.
bool parse_log_line(std::string_view line, log_record& record, std::string& reason);
bool parse_log_line(std::string_view line, log_record& record);
// The link of a line as written (its own link for the current form, its digest otherwise).
std::string link_of(std::string_view line);

// The chain checked line by line, from the first: whether each line read follows the one
// before it, and if not why.
struct log_chain {
    std::string previous;                   // the last line taken, as written
    std::string link = std::string(first_link);  // the link of the last line taken
    // The link is the digest of previous, as an older line's is (and first_link that of the
    // empty text before the first line): an older line after it is checked without a digest more.
    bool link_is_digest = true;
    std::size_t lines = 0;                  // lines taken
    std::size_t first_current = 0;          // the first line of the current form (0: none)
    // Takes the next line (without its line feed); false with the reason when it is no line
    // of the log or does not follow the one before.
    bool follows(std::string_view line, std::string& reason);
};

// ---- reading ------------------------------------------------------------------------------

// The head as read: the lines it names and the last one's link.
struct log_head {
    std::size_t lines = 0;
    std::string link;
};
// The head's text, and the head read from such a text (false: not a head).
std::string log_head_text(const log_head& head);
bool parse_log_head(std::string_view text, log_head& head);

// The log opened for reading: a regular file of its own name (no link, FIFO, device or
// folder), its length and its head taken together under a shared lock (so no writer is
// between a line and its head), then read up to that length without the lock, so that a
// reader that is slow to go on never keeps a writer waiting.
struct log_source {
    unique_fd fd;
    bool exists = false;                 // false: no log yet (read as empty)
    off_t length = 0;
    enum class head_kind { present, missing, unreadable } head_state = head_kind::missing;
    log_head head;
    std::string head_reason;             // why the head is unreadable
};
// The head at path into source: present, missing, or unreadable with the reason.
void read_log_head(const std::string& path, log_source& source);
// False with the reason ("a FIFO, not a regular file", "a symbolic link, not the log", the
// system's) when the log cannot be read; a log that does not exist is opened as empty.
bool open_log(const std::string& path, log_source& source, std::string& reason);

// One line as the reader gives it: its text (without the line feed; empty for one over the
// limit), its number from 1, whether a line feed ends it, whether it is over the limit.
struct log_line {
    std::string_view text;
    std::size_t number = 0;
    bool ended = true;
    bool too_long = false;
};
// Each line of the opened log in turn, in one pass with memory of one line at most; take
// returns false to stop. False with the system's reason when the log cannot be read on.
bool each_log_line(const log_source& source, const std::function<bool(const log_line&)>& take,
                   std::string& reason);

// The whole log checked: the chain from the first line to the last, then the head against it.
struct log_check {
    std::size_t lines = 0;
    std::size_t broken_at = 0;  // the first line that does not follow (0: none)
    std::string reason;         // why it does not
    enum class head_verdict {
        names_last,       // the head names the last line
        not_yet,          // no head, and every line of the older form (or none at all)
        older_build,      // behind: the lines after it are all of the older form
        crash,            // behind: older lines then one of the current form, the last
        missing,          // no head, with lines of the current form
        unreadable,       // no head of the log
        ahead,            // names more lines than the log holds
        other_line,       // the line at its count is not the one it names
        behind,           // behind by lines of the current form no writer leaves so
    } head = head_verdict::names_last;
    std::size_t head_lines = 0;     // the lines the head names
    std::size_t first_current = 0;  // the first line of the current form (0: none)
    std::size_t current_after_head = 0;  // the last line of the current form after the head's
    bool read_failed = false;       // the log could not be read on: reason says why
    // The chain whole and the head where a writer leaves it.
    bool sound() const;
};
log_check check_log(const log_source& source);

// The time now as the log writes it.
std::string log_time_now();
// The instant an ISO 8601 date or time names: YYYY-MM-DD, or that followed by THH:MM or
// THH:MM:SS (a space for the T too), then Z, +HH:MM, +HHMM or nothing (local time).
std::optional<std::time_t> instant_of(std::string_view text);

}  // namespace axt
