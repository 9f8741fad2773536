// The EEPROM bus, transfers, memory map, channel records and the radio commands.
#pragma once

#include <array>
#include <cstdint>

namespace axt {

void set_port();
void delay1(std::uint32_t time1);
void start();
void stop();
void clock();
int isack();
void send_byte(std::uint8_t byte);
std::uint8_t get_byte();

int block_read(std::uint8_t* buf, std::uint16_t addr, int len);
int block_write(const std::uint8_t* buf, std::uint16_t addr, int len);
int eeprom_size_check(std::uint8_t slave);

std::uint16_t calc_addr(int number);
int parse_info_block();

using channel_block = std::array<std::uint8_t, 8>;
int read_channel(int number);
int write_channel(int number);

void read_all();
void write_all();
void information();
int range_error();

}  // namespace axt
