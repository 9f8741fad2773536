// The programming log's line of one radio command of axt-cli: filled in as the command goes,
// appended when it ends, whatever its end.
#pragma once

#include <string>
#include <string_view>

#include "axt/worklog.h"
#include "cli/cli.h"

namespace cli {

struct radio_log {
    axt::log_entry entry;
    // The table went into the radio past the band check (--force): an ok result is logged
    // as "forced".
    bool forced = false;

    // The port as --port gave it, or the printer port axt has chosen; the messages said so far
    // are no part of this command's failure.
    radio_log(std::string_view command, const arguments& args);

    // The plan is the file (its absolute path) and the fingerprint that of the table as
    // loaded from it.
    void plan_from_table(const std::string& file);

    // Appends the line for the command's exit status (0 ok or forced, 1 differs, 130 stopped,
    // any other failed, with what the command said on standard error as the failure) and
    // returns the status unchanged. A line that cannot be written is said on standard error.
    int done(int status);
};

}  // namespace cli
