// The channel table, its rows, the value rules and the channel edit panel.
#pragma once

#include <cstdint>
#include <string_view>

namespace axt {

void new_channel_list();
// The blank row of channel number into a 47-byte buffer.
void format_blank_row(char* channel, int number);
int is_blank_channel_list();
// 1 when row `number` holds a channel (position 10 is not a blank).
int is_filled_row(int number);
void split_channel(const char* channel, char* frequency, int& frequency_select, char* offset,
                   int& offset_select, int& ctcss_select, int& tone_select);
void merge_channel(char* channel, int number, const char* frequency, int frequency_select,
                   const char* offset, int offset_select, int ctcss_select, int tone_select);
// A filled row of channel number from the texts of its four columns, as merge_channel lays
// it out: the frequency and the offset (8 characters each) and the mode (5) left-aligned,
// the tone (5) right-aligned, each cut to its column's width.
void format_channel_row(char* channel, int number, std::string_view frequency,
                        std::string_view offset, std::string_view mode, std::string_view tone);

// Frequency, offset and combination rules; the conversions leave their results here.
extern std::uint16_t fmhz, fkhz, omhz, okhz;
extern char osign;
int is_valid_frequency(std::uint16_t mhz, std::uint16_t khz);
int convert_frequency(const char* frequency);
int convert_offset(const char* offset);
int validate_both(std::uint16_t frq_mhz, std::uint16_t frq_khz, char offset_sign,
                  std::uint16_t off_mhz, std::uint16_t off_khz);
int validate_frequency(const char* frequency, const char* offset, char* formatted);
int validate_offset(const char* frequency, const char* offset, char* formatted);
constexpr const char* frequency_form_message =
    "Expecting [<digit>]<digit><digit>.<digit><digit><digit><digit>";
constexpr const char* offset_form_message =
    "Expecting \"+\",\"-\",\" \"[<digit>]<digit>.<digit><digit><digit><digit>";
constexpr const char* frequency_range_message = "Range: 10.0000-999.9950 in 5/12.5KHz Steps";
constexpr const char* offset_range_message = "Range: -15.9950 to +15.9950";
constexpr const char* combination_message = "Frequency/Offset Combination Invalid";
// The two field checks without the error box: nullptr when the text passes (formatted then
// holds its normalised text), else the message the operator would be shown.
const char* frequency_fault(const char* frequency, const char* offset, char* formatted);
const char* offset_fault(const char* frequency, const char* offset, char* formatted);
// The step code of a text's last two digits (its seventh character on): 1..4 for "00",
// "25", "50", "75", 5 (shown as "??") for anything else.
int suffix_select(const char* text);

void edit_channel(int number);
void blank_channel(int number);
int channel_panel(int number, char* frequency, int& frequency_select, char* offset,
                  int& offset_select, int& ctcss_select, int& tone_select);

}  // namespace axt
