// axt-cli's commands of the workshop's records: fingerprint, log and backups.
#include <string>

#include "axt/fingerprint.h"
#include "axt/plan.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "platform/os/monotonic.h"

namespace cli {

namespace {

// The word that names the radio's plan where a command takes a plan.
constexpr std::string_view radio_word = "radio";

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
        if (args.has("--port") || args.has("--fast"))
            return usage_error("fingerprint takes --port and --fast only for the radio");
        if (!load_table(file)) return exit_file;
    }
    print(axt::plan_fingerprint(axt::current_plan()) + "\n");
    return exit_ok;
}

}  // namespace cli
