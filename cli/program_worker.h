// axt-cli program's workers and the reports they send the parent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"

namespace cli {

// A line of the worker's pipe that starts with this is a report, its fields separated by
// tabs; any other line is one of its messages.
inline constexpr char report_mark = '\x1e';

// The fields of a report's line (the mark taken off), their escapes undone.
std::vector<std::string> fields_of(std::string_view line);

// The worker's whole life: binds `port`, programs `radios` radios on it one after another,
// reporting each; ends the process with 0, or exit_interrupted when stopped.
[[noreturn]] void run_worker(const arguments& args, const std::string& port, int radios);

}  // namespace cli
