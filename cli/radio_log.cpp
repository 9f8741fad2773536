// The programming log's line of one radio command of axt-cli.
#include "cli/radio_log.h"

#include "axt/fingerprint.h"
#include "axt/main.h"
#include "axt/plan.h"
#include "cli/output.h"
#include "platform/pc/pc.h"

namespace cli {

radio_log::radio_log(std::string_view command, const arguments& args) {
    entry.program = std::string(program_name);
    entry.command = std::string(command);
    entry.port = args.has("--port") ? args.value("--port") : lpt_name(axt::printer_port);
    // Taking the messages here and dropping them leaves only those said from now on for done() to
    // collect.
    messages_said();
}

void radio_log::plan_is(const std::string& file) { entry.plan = axt::absolute_path(file); }

// Reads the current plan, so the table must already be loaded, and done() must not have run yet.
void radio_log::table_loaded() { entry.fingerprint = axt::plan_fingerprint(axt::current_plan()); }

int radio_log::done(int status) {
    switch (status) {
    case exit_ok: entry.result = forced ? "forced" : "ok"; break;
    case exit_differs: entry.result = "differs"; break;
    case exit_interrupted: entry.result = "stopped"; break;
    default: entry.result = "failed"; break;
    }
    // A difference is a finding, not a failure, so it logs no messages; a stopped command still
    // does. Messages "a" and "b" become "a; b".
    if (status != exit_ok && status != exit_differs) {
        for (const std::string& said : messages_said())
            entry.failure += (entry.failure.empty() ? "" : "; ") + said;
    }
    std::string error;
    // A message about the log itself comes after the failure text is gathered, so it never enters
    // this entry.
    if (!axt::append_log(entry, error)) message(error);
    return status;
}

}  // namespace cli
