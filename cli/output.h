// axt-cli's output: its messages on standard error, its text on standard output, the
// progress line of a radio command and the exit statuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"

namespace cli {

// Exit statuses, as the manual page lists them.
enum exit_status : int {
    exit_ok = 0,
    exit_differs = 1,      // verify found differences
    exit_usage = 2,
    exit_file = 3,         // a file cannot be read, parsed or written
    exit_no_radio = 4,     // the port is not available or the radio does not respond
    exit_transfer = 5,     // a transfer failed on the way
    exit_capacity = 6,     // the table does not fit the radio
    exit_outside_bands = 7,  // a channel transmits outside the allowed bands
    exit_refused = 8,      // an edit refused: a collision, too few rows, a bad value
    exit_interrupted = 130,
};

inline constexpr std::string_view program_name = "axt-cli";

// A line on standard error, after the program's name.
void message(std::string_view text);

// What the program has said on standard error since the last call (its messages and its
// error boxes' lines), each without the program's name; the record starts afresh.
std::vector<std::string> messages_said();
// The error boxes' lines kept with the messages (error_observer of platform/kit).
void keep_error_lines();

// A usage error's message and the hint at --help; exit_usage.
int usage_error(std::string_view text);

// Text on standard output, as it is.
void print(std::string_view text);

// CP437 text as UTF-8.
std::string utf8_of(std::string_view cp437);

// Ctrl-C (or another ending signal) is held while a command runs and stops it at the next
// record boundary, as a key stops a transfer in axt.
bool interrupted();

// The dialog's working line, bar and percentage as one line on standard error, redrawn in
// place; shown only when standard error is a terminal.
struct progress_line {
    bool shown = standard_error_is_terminal();
    bool drawn = false;

    progress_line() = default;
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;
    void show(const char* format, int channel, int done);
    ~progress_line();

    static bool standard_error_is_terminal();
};

// One step for each channel the radio holds, with the progress line around it (its format
// axt::reading_format or axt::writing_format); stops at the first step that fails (its
// status) or at a held signal. `done`, when given, counts the steps taken whole.
template <typename step_fn>
int each_channel(const char* format, step_fn step, int* done = nullptr) {
    progress_line progress;
    for (int i = 0; i < axt::max_channel; ++i) {
        if (interrupted()) return exit_interrupted;
        progress.show(format, i, i);
        if (const int status = step(i); status != exit_ok) return status;
        progress.show(format, i, i + 1);
        if (done != nullptr) *done = i + 1;
    }
    return exit_ok;
}

}  // namespace cli
