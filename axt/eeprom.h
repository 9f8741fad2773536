// The EEPROM module: the bus, transfers, memory map, channel records and the radio commands
// (eeprom_bus.cpp, eeprom_transfer.cpp, eeprom_record.cpp, eeprom.cpp, each on the one below).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "axt/axt.h"
#include "platform/link/radio_image.h"

namespace axt {

// ---- the two-wire bus on the printer-port lines -----------------------------------------
// Chooses the port of printer_port: port from the BIOS table, and the link bound to that
// port, opened for this command; on a line-level link, takes its data register as it stands.
void set_port();
// Closes the ports a radio command used; the bus touches nothing until the next set_port.
void release_port();
// Busy-waits time1 passes of a counting loop. The bus itself waits on the clock.
void delay1(std::uint32_t time1);
void start();
void stop();
void clock();
int isack();
void send_byte(std::uint8_t byte);
std::uint8_t get_byte();

// ---- transfers and the memory map -------------------------------------------------------
int block_read(std::uint8_t* buf, std::uint16_t addr, int len);
int block_write(const std::uint8_t* buf, std::uint16_t addr, int len);
int eeprom_size_check(std::uint8_t slave);
// A piece: up to 16 bytes that lie inside one page of any 24Cxx (an aligned 8-byte piece
// always does), each in one transaction. piece_write writes it in one page write, waits
// for the write cycle (acknowledge polling on the bus, at most 10 ms) and reads it back in
// one sequential read: 1 when it reads back equal. piece_read reads it in one sequential
// read. Where the link cannot move a piece at once they go byte by byte, as block_write and
// block_read do.
constexpr int piece_bytes = 8;
constexpr int piece_limit = 16;  // the smallest page of a 24Cxx
int piece_read(std::uint8_t* buf, std::uint16_t addr, int len);
// The most bytes piece_read moves in one transfer on the chosen link (a read piece may be
// that long, inside one 256-byte block): piece_limit on the bus lines, what the adapter
// takes on an I2C adapter (32 with SMBus I2C block reads, 1 without).
int largest_read_piece();
int piece_write(const std::uint8_t* buf, std::uint16_t addr, int len);
// Whole pages, for the fast forms of axt-cli's writes. A run is the bytes [addr, addr + len)
// from one 16-byte page boundary to another inside one 256-byte block. Each page goes in one
// page write followed by acknowledge polling, then the whole run is read back in one
// sequential read (split only where an adapter reads less at once); a page that reads back
// different has the bytes that differ written again byte by byte, each with one retry, as
// block_write writes them. A part with 8-byte pages wraps a 16-byte page write onto its first
// half, so the first page written on a port is read before and after alone, ahead of any
// other: when its last 8 bytes came back over its first 8 and its second half as it was, the
// part has 8-byte pages, that page is written again
// and every page after it goes as two 8-byte page writes; any other difference is a page that
// failed, repaired, and the next page is read back alone again. An adapter that writes fewer
// than 8 bytes at once goes byte by byte. 1 when every byte reads back as written; else 0,
// with failed_at the address of the first byte that would not go in.
constexpr int page_bytes = 16;
int page_run_write(const std::uint8_t* buf, std::uint16_t addr, int len, int& failed_at);
// Whether the part on the chosen port has shown 8-byte pages.
bool eight_byte_pages();
// When set, records and the information block travel as pieces (a piece that does not
// compare is written again byte by byte) and records are read in the largest pieces the
// link reads; the full-screen program leaves it clear.
extern bool fast_transfers;
// The retry rule of every transfer above the bus: a block or piece transfer that fails is
// tried once more. True when either attempt succeeded.
template <typename byte>
bool with_one_retry(int (*transfer)(byte*, std::uint16_t, int), std::type_identity_t<byte>* buf,
                    std::uint16_t addr, int len) {
    return transfer(buf, addr, len) == 1 || transfer(buf, addr, len) == 1;
}

// The memory map: eight blocks of 256 bytes (one answers at each device address), the
// information block at info_address, and the channel records where calc_addr puts them.
constexpr int eeprom_block_size = static_cast<int>(radio_image_block);
constexpr int eeprom_blocks = static_cast<int>(radio_image_largest / radio_image_block);
constexpr std::uint16_t info_address = 0x300;  // the information block
constexpr int info_length = static_cast<int>(sizeof info_block);  // its 16 bytes
constexpr int radio_channels = 100;  // rows 100..199 never reach a radio
constexpr std::uint8_t check_value = 0xA5;     // its byte 0 in a radio with a valid set-up
std::uint16_t calc_addr(int number);
// Reads info_block (with retries) and probes max_channel; not_responding_message else.
int parse_info_block();
constexpr const char* not_responding_message = "The Unit is Not Responding";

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
// Whether two records say the same to the radio: equal bytes, or both empty (used 0), since
// nothing reads further into an empty record.
bool same_record(const channel_block& a, const channel_block& b);

// Whether the record a Write makes of a filled row gives that row back exactly: nullptr when
// it does (and for a blank row), else why not, as a message with the channel number as its
// one argument. Every command that puts a table into a radio or an image asks this first, so
// no channel is ever altered on its way in.
const char* unheld_row_message(const channel_row& row);
constexpr const char* offset_too_large_message = "Offset Too Large For The Radio; Channel %d";
constexpr const char* unheld_value_message = "Value Cannot Be Held By The Radio; Channel %d";
// The first filled row of a table that no record holds exactly; -1 when every one is held.
int first_unheld_channel(const std::array<channel_row, channel_count>& rows);
// unheld_row_message of that row with its number ("Offset Too Large For The Radio; Channel
// 12"); empty when every row is held.
std::string unheld_channel_text(const std::array<channel_row, channel_count>& rows);

// The LCD display and protect options as the information block's bytes 2 and 1 hold them.
void options_from_info_block(const std::array<std::uint8_t, info_length>& block, int& lcd,
                             int& protect);
void options_into_info_block(std::array<std::uint8_t, info_length>& block, int lcd, int protect);
// The record of a channel read with one retry (no message); 0 when both attempts failed.
int fetch_channel_block(int number, channel_block& block);
// Writes and verifies a record with one retry; write_failed_message else.
int store_channel_block(int number, const channel_block& block);
constexpr const char* write_failed_message = "Write Operation Failed; Channel %d";

// The channel whose record holds the byte at the address; -1 when none does.
int channel_at_address(std::size_t address);
// The message of a byte that would not go in: the information block's, else that of the
// channel whose record holds it, else write_failed_address_format with the address.
void show_write_failed(std::size_t address);
constexpr const char* write_failed_address_format = "Write Operation Failed; Address %03zX";
// After the message of a transfer that failed: why the chosen port's adapter failed (gone,
// its reply cut short), naming it, where it says so; nothing else.
void show_link_fault();

// ---- whole pages, for the fast forms of axt-cli's writes ----------------------------------
// The 16-byte pages that hold the information block (when `info`) and the records of the
// channels listed, in rising order, each once: two records, or the information block, a page.
std::vector<std::uint16_t> pages_holding(bool info, const std::vector<int>& channels);
enum class pages_outcome { written, failed, stopped };
// Puts the pages of image that begin at the addresses given (rising) into the radio, each
// run of consecutive pages of a block with page_run_write. After each run, keep_going with
// the address below which every page given is written and verified: false stops there.
// failed: after show_write_failed of the first byte that would not go in. The first time a
// port's part shows 8-byte pages, eight_byte_pages_notice is shown.
pages_outcome write_pages(const std::vector<std::uint8_t>& image, const std::vector<std::uint16_t>& pages,
                          const std::function<bool(std::uint16_t done_below)>& keep_going);
// Said only by the fast forms, which axt-cli alone uses.
constexpr const char* eight_byte_pages_notice = "8-byte pages";

// A channel's record into its row of the table; read_failed_message when it cannot be read.
int read_channel(int number);
constexpr const char* read_failed_message = "Read Operation Failed; Channel %d";
int write_channel(int number);

// ---- pieces of the radio commands, shared by both programs ---------------------------------
constexpr int progress_bar_cells = 34;
struct progress_view {
    int cells;    // of the bar
    int percent;  // shown as "%3d%%"
};
// The bar and percentage after `done` of max_channel channels.
progress_view progress_after(int done);
// The working line of the Read and the Write, with the channel's number.
constexpr const char* reading_format = "     Reading Channel %3.3d ...     ";
constexpr const char* writing_format = "     Writing Channel %3.3d ...     ";
// Chooses the port; 1 when it is there, else 0 after its message was shown.
int port_found();
// Chooses the port and finds the radio (the message shown when not); 1 when found.
int radio_found();
// Writes info_block with one retry; info_write_failed_message else.
int write_info_block();
constexpr const char* info_write_failed_message = "Information Block Write Failed";
// The first filled row at or above max_channel, -1 when every filled row fits the radio.
int first_channel_beyond_capacity();
// What the capacity check explains first, as one line.
std::string capacity_message();
// The Information command's answer, with max_channel.
constexpr const char* capacity_format = "  This radio has %d channels.  ";

// ---- the radio commands -----------------------------------------------------------------
void read_all();
void write_all();
void information();
int range_error();

}  // namespace axt
