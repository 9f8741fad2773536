// The EEPROM bus, transfers, memory map, channel records and the radio commands.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "axt/axt.h"

namespace axt {

// ---- the two-wire bus on the printer-port lines -----------------------------------------
void set_port();
void delay1(std::uint32_t time1);
void start();
void stop();
void clock();
int isack();
void send_byte(std::uint8_t byte);
std::uint8_t get_byte();

// Passes made by delay1 since the program started; lets a measurement see the bus waits.
extern std::uint64_t delay_passes;

// ---- transfers and the memory map -------------------------------------------------------
int block_read(std::uint8_t* buf, std::uint16_t addr, int len);
int block_write(const std::uint8_t* buf, std::uint16_t addr, int len);
int eeprom_size_check(std::uint8_t slave);

// A piece: up to piece_bytes bytes that lie inside one aligned piece_bytes-byte page.
// piece_write writes it in one page write, waits out the write cycle and reads it back:
// 1 when it reads back equal. piece_read reads it in one sequential read. Where the link
// cannot move a piece at once they go byte by byte, as block_write and block_read do.
constexpr int piece_bytes = 8;
int piece_read(std::uint8_t* buf, std::uint16_t addr, int len);
int piece_write(const std::uint8_t* buf, std::uint16_t addr, int len);

constexpr std::uint16_t info_address = 0x300;  // the 16-byte information block
constexpr std::uint8_t check_value = 0xA5;     // its byte 0 in a radio with a valid set-up
std::uint16_t calc_addr(int number);
int parse_info_block();

// ---- the 8-byte channel record ----------------------------------------------------------
using channel_block = std::array<std::uint8_t, 8>;

enum class record_kind { empty, invalid, channel };

// A channel as a record gives it: the texts are the six characters MMM.KK and sMM.KK,
// the last two fraction digits being carried by the selects.
struct channel_values {
    char frequency[9] = {};
    int frequency_select = 1;
    char offset[9] = {};
    int offset_select = 1;
    int ctcss_select = 1;
    int tone_select = 1;
};

// values is written only for record_kind::channel.
record_kind decode_channel_block(const channel_block& block, channel_values& values);
// From the texts of a filled row (MMM.KKKK and sMM.KKKK) and the four selects.
channel_block encode_channel_block(std::string_view frequency, int frequency_select,
                                   std::string_view offset, int offset_select,
                                   int ctcss_select, int tone_select);

// One channel's record as a row of channel number, the way a Read puts it into the table;
// row is written only for record_kind::channel.
record_kind decode_channel_row(const channel_block& block, int number, channel_row& row);
// The record a Write puts into the radio for a row: a blank row gives an empty record.
channel_block encode_channel_row(const channel_row& row);
constexpr const char* invalid_data_message = "Invalid Data; Channel %d";

// The LCD display and protect options as the information block's bytes 2 and 1 hold them.
void options_from_info_block(const std::array<std::uint8_t, 16>& block, int& lcd, int& protect);
void options_into_info_block(std::array<std::uint8_t, 16>& block, int lcd, int protect);

int read_channel(int number);
int write_channel(int number);

// ---- the radio commands -----------------------------------------------------------------
void read_all();
void write_all();
void information();
int range_error();

}  // namespace axt
