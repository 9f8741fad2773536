#include "platform/kit/kit.h"

int is_member(std::uint16_t, const std::uint16_t*, int) { return 0; }
int my_wherey() { return 0; }
int my_wherex() { return 0; }
void my_gotoyx(int, int) {}
std::uint16_t my_getcursor() { return 0x0607; }
void my_setcursor(std::uint16_t) {}
std::uint16_t my_getch() { return 0x011B; }
std::uint16_t my_getch_at(int, int) { return 0x011B; }
std::uint16_t toalt(std::uint16_t k) { return k; }
int my_isalpha(int) { return 0; }
void set_insert_cursor() {}
