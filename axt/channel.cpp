#include "axt/axt.h"

namespace axt {

std::array<channel_row, channel_count> channel_list{};
const std::array<const char*, 50> tone_list{};
std::uint16_t fmhz, fkhz, omhz, okhz;
char osign = '+';

void new_channel_list() {}
int is_blank_channel_list() { return 1; }
void split_channel(const char*, char*, int&, char*, int&, int&, int&) {}
void merge_channel(char*, int, const char*, int, const char*, int, int, int) {}
int is_valid_frequency(std::uint16_t, std::uint16_t) { return 0; }
int convert_frequency(const char*) { return 0; }
int convert_offset(const char*) { return 0; }
int validate_both(std::uint16_t, std::uint16_t, char, std::uint16_t, std::uint16_t) { return 0; }
int validate_frequency(const char*, const char*, char*) { return 0; }
int validate_offset(const char*, const char*, char*) { return 0; }
void edit_channel(int) {}
void blank_channel(int) {}
int channel_panel(int, char*, int&, char*, int&, int&, int&) { return 0; }

}  // namespace axt
