#include "platform/kit/kit.h"

color_table color_data;
int exploding_boxes;
std::string help_file;
int insert_status = 1;

void init_pcua(int, int) {}
void put_char(int, int, std::uint8_t, std::uint8_t) {}
void put_area(int, int, int, int, int, std::uint8_t, std::uint8_t) {}
void put_text(int, int, std::string_view, std::uint8_t, std::uint8_t) {}
void center_text(int, int, int, std::string_view, std::uint8_t, std::uint8_t) {}
int text_length(std::string_view) { return 0; }
void put_box(int, int, int, int, int, std::uint8_t) {}
void clear_screen() {}
screen_save get_screen(int, int, int, int) { return {}; }
void put_screen(const screen_save&) {}
