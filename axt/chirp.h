// CHIRP's generic CSV channel files: written from a plan, read into one under the same
// channel rules as the edit panel applies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "axt/plan.h"

namespace axt {

// The export: UTF-8 without a BOM, CR LF line ends, the header line, then one line per
// filled channel in ascending order.
std::string chirp_csv(const channel_plan& plan);
// What of the plan the export does not carry, one text for each kind: the LCD display and
// protect options when they are not a new table's, and offsets without a sign that are not
// zero (a CSV reader takes Duplex "" for no offset). Empty when the CSV holds it all.
std::vector<std::string> csv_losses(const channel_plan& plan);

// Whether the text is a CHIRP CSV file: its first line, after an optional UTF-8 BOM and any
// "#" comment lines, begins with "Location,".
bool is_chirp_csv(std::string_view text);

// Reads the rows of a CHIRP CSV text into plan.rows (left as they were before: callers pass
// a blank plan). The faults in line order (the first few of them, and how many), and for a
// file without faults, one notice for each kind of value the rows gave that the table does
// not keep; the rows are to be used only when there is no fault. What chirp_csv writes
// draws no notice.
plan_reading read_chirp_csv(std::string_view text, channel_plan& plan);

}  // namespace axt
