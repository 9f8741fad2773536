// Printer-port back ends: Linux ppdev, and the simulated adapter with its radio.
//
// AXT_LPT1..AXT_LPT3 say what each port is: unset -> /dev/parport0..2, a path -> that ppdev
// device, "sim:PATH[,OPTION]..." -> the simulated adapter and radio, "i2c:DEVICE" ("i2c:3" or
// "i2c:/dev/i2c-3") -> a Linux I2C adapter wired to the radio's EEPROM, "none" -> no port.
//
// Simulated radio options: "unplugged" (nothing acknowledges), "readonly" (writes are
// acknowledged but not stored), "flaky=N" (every Nth start condition, repeated starts
// included, begins a transaction the device ignores), "unplug_after=N" (after N start
// conditions nothing acknowledges any more, as when the cable is pulled during a transfer),
// "blocks=DIGITS" (only the listed 256-byte blocks answer, as far as the image holds them).
#pragma once

#include <cstdint>
#include <string>

// Opens (on first use) and claims port n (1..3). False when the port does not exist or
// cannot be opened and claimed; lpt_error(n) then says why. A port that failed is tried
// again at the next call, so a device plugged in later is found.
bool lpt_open(int n);
// True while port n is open; never opens it.
bool lpt_is_open(int n);
std::string lpt_error(int n);
// Data register (bits 0 and 1 drive the bus lines) and status register (bit 7 reads data).
// A port that is not open reads 0xFF and ignores writes.
std::uint8_t lpt_read_data(int n);
void lpt_write_data(int n, std::uint8_t value);
std::uint8_t lpt_read_status(int n);
// Releases and closes every open port; the next lpt_open reads AXT_LPTn afresh.
void lpt_close_all();

// How an open port reaches the radio: over the two bus lines of its data and status
// registers (ppdev, the simulator), or through an I2C adapter at the level of transfers.
enum class lpt_link { bus_lines, i2c };
lpt_link lpt_link_of(int n);
// Transfers on an I2C port, by EEPROM address (0x000..0x7FF); false for any port that is
// not an open I2C port and for every transfer the EEPROM did not acknowledge.
// lpt_i2c_read: len bytes from address on, one random read (len 1) or one sequential read.
bool lpt_i2c_read(int n, std::uint16_t address, std::uint8_t* buf, int len);
// lpt_i2c_write: len bytes in one write, a byte write (len 1) or a page write.
bool lpt_i2c_write(int n, std::uint16_t address, const std::uint8_t* buf, int len);
// lpt_i2c_probe: a one-byte read from the current address of the device holding address.
bool lpt_i2c_probe(int n, std::uint16_t address);
// True when the adapter moves a piece of several bytes in one read and one write.
bool lpt_i2c_pieces(int n);
