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

    // The plan is the file, by its absolute path, whether or not it can be read.
    void plan_is(const std::string& file);
    // The fingerprint is that of the table as it stands, loaded from the plan.
    void table_loaded();

    // Appends the line for the command's exit status (0 ok or forced, 1 differs, 130 stopped,
    // any other failed, with what the command said on standard error as the failure) and
    // returns the status unchanged. A line that cannot be written is said on standard error.
    int done(int status);
};

}  // namespace cli
