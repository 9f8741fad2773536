#include "platform/pc/pc.h"

std::uint16_t bios_lpt_base(int) { return 0; }
std::uint8_t inportb(std::uint16_t) { return 0xFF; }
void outportb(std::uint16_t, std::uint8_t) {}
std::string lpt_name(int n) { return "LPT" + std::to_string(n); }
void dos_delay_ms(unsigned) {}
