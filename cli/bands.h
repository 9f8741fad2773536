// axt-cli's allowed bands: the ranges a command is held to (--allow, else the bands file) and
// the refusal of a table that transmits outside them, before the radio is touched.
#pragma once

#include <string>

#include "axt/axt.h"
#include "axt/bands.h"
#include "cli/cli.h"

namespace cli {

// The bands of --allow, else of the bands file (none present when neither is there); 0, or
// after the message naming --allow and the range (a usage error, 2) or the file and its line
// (exit_file).
int command_bands(const arguments& args, axt::band_set& bands);

// A table with a channel that transmits outside the bands is refused (exit_outside_bands),
// naming the plan and the first such channel, unless --force is given: then it is said, the
// command goes on and `forced` is set. 0 when it may be written.
int table_inside_bands(const arguments& args, const std::string& plan,
                       const std::array<axt::channel_row, axt::channel_count>& rows,
                       bool& forced);
// The same with the bands already loaded.
int rows_inside_bands(const arguments& args, const axt::band_set& bands, const std::string& plan,
                      const std::array<axt::channel_row, axt::channel_count>& rows, bool& forced);
// What --force decides for a plan the band check cannot pass: the refusal (`why`, then
// "radio not written") and exit_outside_bands, or, with --force, `why` said, `forced` set
// and 0.
int refused_unless_forced(const arguments& args, const std::string& why, bool& forced);

// The line that tells where a channel transmits and which bands do not allow it.
std::string outside_detail(const axt::band_set& bands, const axt::channel_row& row);

}  // namespace cli
