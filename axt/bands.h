// The bands a radio may transmit in: the ranges of the user's bands file, or of --allow on
// one command, and the channels of a table that transmit outside them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"

namespace axt {

// Transmit frequencies in units of 100 Hz (145.6250 MHz is 1456250), both ends included.
struct band { long low = 0, high = 0; };
struct band_set {
    bool present = false;     // a bands file or --allow was given
    std::vector<band> ranges;
    std::string source;       // the file's path, or "--allow"
};

// The bands of --allow (when allow is non-null) or else of $XDG_CONFIG_HOME/axt/bands;
// none present when neither exists. False with the error naming the file (or --allow)
// and the line for a malformed line.
bool load_bands(const std::string* allow, band_set& bands, std::string& error);
// The first filled channel of the table (channel_list) whose transmit frequency lies
// outside every range; -1 when none does or no bands are present.
int first_channel_outside(const band_set& bands);
// The box axt shows, and axt-cli's message text: a %d for the channel number.
constexpr const char* outside_bands_message =
    "Channel %d Transmits Outside The Allowed Bands; Radio Not Written";
// axt's box for a bands file it cannot read, or one with a malformed line: without knowing
// the bands it writes nothing (axt-cli check names the file and the line).
constexpr const char* bands_file_fault_message =
    "Cannot Use The Allowed Bands File; Radio Not Written";

// axt's Write's band check, before the radio is touched: 1 when the table may be written (no
// bands file, or every channel inside its bands), else 0 after the error box.
int write_inside_bands();

// ---- the pieces the above are made of, for the commands that list or check bands ----------

// $XDG_CONFIG_HOME/axt/bands (~/.config/axt/bands when that is unset or relative).
std::string bands_file_path();

// One range as a line gives it, "144-148" or "430.000-440.000": two frequencies in MHz with
// at most four decimals (more only as zeros), the low one first; blanks around each allowed.
// False when the text is none, with why in error.
bool parse_band(std::string_view text, band& range, std::string& error);
// The ranges of a bands file's text, one a line, "#" beginning a comment, blank lines passed
// over; false at the first malformed line, with error "LINE: why" (the line from 1). A text
// that lists no range is refused too: a file that allows nothing is taken for a mistake.
bool parse_bands_text(std::string_view text, std::vector<band>& ranges, std::string& error);

// The transmit frequency of a filled row, its receive frequency plus its offset, in 100 Hz;
// -1 when the row's texts give none (a blank row, a damaged one).
long transmit_frequency(const channel_row& row);
bool transmits_inside(const band_set& bands, long transmit);
// first_channel_outside of any table.
int first_row_outside(const band_set& bands, const std::array<channel_row, channel_count>& rows);

// A frequency of 100 Hz units as MHz with four decimals ("145.6250"), and a range as a
// bands file writes it ("144.0000-148.0000").
std::string megahertz_text(long frequency);
std::string band_text(const band& range);
// outside_bands_message with the channel's number.
std::string outside_bands_text(int channel);

}  // namespace axt
