// axt-cli sheet: a plan as a printed sheet, its table and band chart, in the format the output
// file's name asks for.
#include <ctime>

#include "axt/fingerprint.h"
#include "axt/plan.h"
#include "axt/sheet.h"
#include "cli/bands.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "platform/os/escape.h"

namespace cli {

namespace {

// Today in the heading's form, 2026-12-31.
std::string today() {
    // Gives an empty string when the local time cannot be worked out, because the buffer starts
    // out empty.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

// Expects a file and an -o value in the arguments. The output name is checked first, so an
// unsupported format ends the command before a plan is loaded.
int command_sheet(const arguments& args) {
    const std::string& file = args.files[0];
    const std::string& out = args.value("-o");
    axt::sheet_format format{};
    if (!axt::sheet_format_of(out, format))
        return usage_error("sheet writes " + std::string(axt::sheet_formats_text) + ", not " +
                           escape_controls(out));
    axt::sheet_input input;
    if (const int status = command_bands(args, input.bands); status != exit_ok) return status;
    // Must come before the fingerprint and the channels below, which are both taken from the table
    // now loaded.
    if (!load_table(file)) return exit_file;
    input.title = args.has("--title") ? args.value("--title") : axt::base_name(file);
    input.fingerprint = axt::plan_fingerprint(axt::current_plan());
    input.date = today();
    input.channels = axt::sheet_channels(axt::channel_list, input.bands);
    // The sheet is drawn into memory first, so save_output() is not reached when drawing fails and
    // the command ends with exit_file.
    std::string bytes, error;
    if (!axt::draw_sheet(input, format, bytes, error)) {
        message(escape_controls(out) + ": cannot draw the sheet (" + error + ")");
        return exit_file;
    }
    return save_output(out, bytes, axt::file_form::bytes) ? exit_ok : exit_file;
}

}  // namespace cli
