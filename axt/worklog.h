// The programming log: one line for each radio Write, restore, program and verify, from axt
// and axt-cli alike, so a workshop can say later which radio got which plan, and when.
//
// $XDG_STATE_HOME/axt/log (~/.local/state/axt/log by default; the folder private as the
// program's folders are). Each line is eleven fields, separated by tabs:
//   time  program  command  port  plan  fingerprint  result  channels  backup  failure  chain
// A tab, line feed or backslash inside a field is written as \t, \n or \\. The chain is the
// first 16 hex digits of the SHA-256 of the line before, exactly as written, without its line
// feed (for the first line, of the empty string): an edited, inserted or removed line breaks
// it. It guards against accidents and casual edits, not a forger, who recomputes it.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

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
// Appends one line to $XDG_STATE_HOME/axt/log (whole, O_APPEND, one write, under a
// lock, chained). False when it could not: error names the path and the reason; the
// caller says it (axt-cli on stderr, axt in an error box) and its status is unchanged.
bool append_log(const log_entry& entry, std::string& error);

// The text append_log's error begins with, before the path and the reason.
constexpr std::string_view log_failed_text = "cannot write the programming log: ";
// axt's error box for a log line that could not be written, after the Write: this, then the
// path and the reason.
constexpr const char* log_failed_message = "Cannot Write The Programming Log";

// The log's path (the folder neither made nor checked).
std::string log_path();

// A plan's path as the log holds it: absolute, without "." and ".." parts (links kept).
std::string absolute_path(const std::string& name);

// The plan field of a table that no file holds as it is.
constexpr std::string_view unsaved_plan = "(unsaved)";

// One line of the log as it is read back.
struct log_record {
    std::string time;   // ISO 8601 with its offset: 2026-03-01T14:05:09+01:00
    log_entry entry;
    std::string chain;  // 16 hex digits: of the line before
};
// The line as the log holds it, without its line feed, following previous_line (empty for
// the first line).
std::string log_line_text(const std::string& time, const log_entry& entry,
                          std::string_view previous_line);
// A line's fields, unescaped; false when it is not a line of eleven fields with a count of
// channels.
bool parse_log_line(std::string_view line, log_record& record);
// The chain field a line following `line` carries.
std::string chain_after(std::string_view line);

// The chain checked line by line, from the first: whether each line read follows the one
// before it, and if not why.
struct log_chain {
    std::string previous;    // the last line taken, as written
    std::size_t lines = 0;   // lines taken
    // Takes the next line (without its line feed); false with the reason when it is no line
    // of the log or does not follow the one before.
    bool follows(std::string_view line, std::string& reason);
};

// The time now as the log writes it.
std::string log_time_now();
// The instant an ISO 8601 date or time names: YYYY-MM-DD, or that followed by THH:MM or
// THH:MM:SS (a space for the T too), then Z, +HH:MM, +HHMM or nothing (local time).
std::optional<std::time_t> instant_of(std::string_view text);

}  // namespace axt
