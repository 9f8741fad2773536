// The channel table, its rows, the value rules and the channel edit panel.
#pragma once

#include <cstdint>

namespace axt {

void new_channel_list();
int is_blank_channel_list();
void split_channel(const char* channel, char* frequency, int& frequency_select, char* offset,
                   int& offset_select, int& ctcss_select, int& tone_select);
void merge_channel(char* channel, int number, const char* frequency, int frequency_select,
                   const char* offset, int offset_select, int ctcss_select, int tone_select);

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

void edit_channel(int number);
void blank_channel(int number);
int channel_panel(int number, char* frequency, int& frequency_select, char* offset,
                  int& offset_select, int& ctcss_select, int& tone_select);

}  // namespace axt
