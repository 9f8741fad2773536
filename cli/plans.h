// What check and diff know of channels, shared with the commands that change a plan.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "axt/axt.h"

namespace cli {

using channel_table = std::array<axt::channel_row, axt::channel_count>;

// A column's text without the blanks around it, as the plan commands print values.
std::string trimmed(std::string_view text);
// A channel number as the plan commands print it: three digits.
std::string number_text(int channel);
// Whether two filled rows hold the same channel as check calls channels identical: the same
// receive frequency, offset, mode and tone.
bool identical_channels(const axt::channel_row& a, const axt::channel_row& b);
// The lines diff prints for the channels that differ from a to b, one a channel in channel
// order ("007  rx 145.0000 -> 146.5200"); empty when every channel is the same.
std::string channel_differences(const channel_table& a, const channel_table& b);

}  // namespace cli
