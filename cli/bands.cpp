// axt-cli's allowed bands: --allow or the bands file, and the tables refused for a channel
// that transmits outside them.
#include "cli/bands.h"

#include "cli/output.h"
#include "platform/os/escape.h"

namespace cli {

int command_bands(const arguments& args, axt::band_set& bands) {
    std::string error;
    // has() is asked first because value() throws for an option that was not given. The null
    // pointer also decides below whether a failure is a usage error or a file error.
    const std::string* allow = args.has("--allow") ? &args.value("--allow") : nullptr;
    if (axt::load_bands(allow, bands, error)) return exit_ok;
    if (allow != nullptr) return usage_error(error);
    message(error);
    return exit_file;
}

std::string outside_detail(const axt::band_set& bands, const axt::channel_row& row) {
    const long transmit = axt::transmit_frequency(row);
    // A negative result marks a row that yields no transmit frequency, so it gets words instead of
    // a number in MHz.
    std::string text = transmit < 0 ? std::string("transmits on no frequency its row gives")
                                    : "transmits on " + axt::megahertz_text(transmit) + " MHz";
    return text + ", outside the bands of " + escape_controls(bands.source);
}

// exit_ok alone does not tell a forced write from a plain one; `forced`, set on both paths, does.
int refused_unless_forced(const arguments& args, const std::string& why, bool& forced) {
    forced = args.has("--force");
    if (forced) {
        message(why + "; written anyway (--force)");
        return exit_ok;
    }
    message(why + "; radio not written (--force writes it anyway)");
    return exit_outside_bands;
}

int rows_inside_bands(const arguments& args, const axt::band_set& bands, const std::string& plan,
                      const std::array<axt::channel_row, axt::channel_count>& rows, bool& forced) {
    // Cleared before the early return, so a table inside the bands never leaves the caller an old
    // true.
    forced = false;
    const int outside = axt::first_row_outside(bands, rows);
    // Only a negative result means no row is outside: 0 is a row of the table, so a fault there is
    // refused as "channel 0".
    if (outside < 0) return exit_ok;
    const std::string name = escape_controls(plan);
    // The box's own text first, as axt shows it, then where the channel transmits.
    if (!args.has("--force")) message(name + ": " + axt::outside_bands_text(outside));
    return refused_unless_forced(args,
                                 name + ": channel " + std::to_string(outside) + " " +
                                     outside_detail(bands, rows[static_cast<std::size_t>(outside)]),
                                 forced);
}

int table_inside_bands(const arguments& args, const std::string& plan,
                       const std::array<axt::channel_row, axt::channel_count>& rows,
                       bool& forced) {
    forced = false;
    axt::band_set bands;
    // command_bands has already printed its message, so the status is passed up without another. A
    // caller that checks several tables can load the bands once and call rows_inside_bands for
    // each.
    if (const int status = command_bands(args, bands); status != exit_ok) return status;
    return rows_inside_bands(args, bands, plan, rows, forced);
}

}  // namespace cli
