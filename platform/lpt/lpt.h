// Printer-port back ends: Linux ppdev, the simulated adapter with its radio, and Linux I2C
// adapters.
//
// AXT_LPT1..AXT_LPT3 say what each port is, as lpt_description.h reads them: unset or empty
// -> /dev/parport0..2, a path -> that ppdev device, "sim:PATH[,OPTION]..." -> the simulated
// adapter and radio, "i2c:DEVICE" ("i2c:3" or "i2c:/dev/i2c-3") -> a Linux I2C adapter wired
// to the radio's EEPROM, "none" -> no port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Port n is what description says in place of AXT_LPTn (axt-cli's --port), and messages name
// it by that text; source names where it came from ("--port"). Kept until the program ends.
void lpt_describe(int n, std::string_view source, std::string_view description);
// The name messages give port n: the description lpt_describe gave it, else "LPTn".
std::string lpt_port_name(int n);
// Whether port n's description (AXT_LPTn's, or lpt_describe's) is one of the kinds of port
// a port may be: false with the message naming its source and the bad part.
bool lpt_description_usable(int n, std::string& error);

// How an open port reaches the radio: over the two bus lines of its data and status
// registers (ppdev, the simulator), or through an I2C adapter at the level of transfers.
enum class lpt_link { bus_lines, i2c };
lpt_link lpt_link_of(int n);
// Transfers on an I2C port, by EEPROM address (0x000..0x7FF); false for any port that is
// not an open I2C port and for every transfer the EEPROM did not acknowledge.
// lpt_i2c_read: len bytes from address on, one random read (len 1) or sequential reads of
// at most lpt_i2c_read_limit bytes, none crossing from one device to the next.
bool lpt_i2c_read(int n, std::uint16_t address, std::uint8_t* buf, int len);
// lpt_i2c_write: len bytes in one write, a byte write (len 1) or a page write.
bool lpt_i2c_write(int n, std::uint16_t address, const std::uint8_t* buf, int len);
// lpt_i2c_probe: a one-byte read from the device holding address, from its current address
// (from address itself on an SMBus adapter without receive-byte).
bool lpt_i2c_probe(int n, std::uint16_t address);
// The most bytes the adapter reads in one transfer: a device's 256 over plain I2C (fewer
// once the adapter refused that many), 32 with SMBus I2C block reads, 1 where it reads byte
// by byte; 0 for a port that is not an open I2C port. lpt_i2c_read takes more, in as many
// transfers.
int lpt_i2c_read_limit(int n);
// True when the adapter writes a piece of several bytes in one transfer.
bool lpt_i2c_block_writes(int n);
