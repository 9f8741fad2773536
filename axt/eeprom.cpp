#include "axt/axt.h"

namespace axt {

std::uint16_t port;
std::array<std::uint8_t, 16> info_block{};
std::uint16_t max_channel;

void set_port() {}
void delay1(std::uint32_t) {}
void start() {}
void stop() {}
void clock() {}
int isack() { return 0; }
void send_byte(std::uint8_t) {}
std::uint8_t get_byte() { return 0xFF; }
int block_read(std::uint8_t*, std::uint16_t, int) { return 0; }
int block_write(const std::uint8_t*, std::uint16_t, int) { return 0; }
int eeprom_size_check(std::uint8_t) { return 0; }
std::uint16_t calc_addr(int) { return 0; }
int parse_info_block() { return 0; }
int read_channel(int) { return 0; }
int write_channel(int) { return 0; }
void read_all() {}
void write_all() {}
void information() {}
int range_error() { return 0; }

}  // namespace axt
