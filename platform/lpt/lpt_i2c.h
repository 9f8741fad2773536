// The Linux I2C adapter back end (i2c-dev): the radio's 24Cxx EEPROM reached directly, at
// the level of its transfers. Internal to the printer-port layer.
//
// EEPROM address A lies in 7-bit device 0x50 | ((A >> 8) & 7) at word address A & 0xFF.
// An adapter with plain I2C transfers gets I2C_RDWR (never more than two messages); one
// with the SMBus calls only gets those, each used where the adapter has it; any transfer
// error counts as a missing acknowledge.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/unique_fd.h"

struct i2c_port {
    unique_fd fd;
    std::string path;
    bool plain_i2c = false;        // I2C_RDWR rather than the SMBus calls
    bool block_writes = false;     // a piece write is one transfer
    bool receive_byte = false;     // SMBus: a read from the current address
    int read_limit = 1;            // the most bytes one read transfer moves
    int selected_device = -1;      // the device I2C_SLAVE last chose
};

// Opens the adapter, learns what it can do, makes sure no kernel driver holds the EEPROM's
// addresses and takes the lock; false with a reason naming the path when any of it fails.
bool i2c_open(i2c_port& p, const std::string& path, std::string& error);
void i2c_close(i2c_port& p);
// len bytes from EEPROM address address on: one random read (len 1) or sequential reads of at
// most read_limit bytes, none crossing from one device to the next.
bool i2c_read(i2c_port& p, std::uint16_t address, std::uint8_t* buf, int len);
// len bytes to EEPROM address address on in one write: a byte write or a page write.
bool i2c_write(i2c_port& p, std::uint16_t address, const std::uint8_t* buf, int len);
// A one-byte read from the device holding EEPROM address address: from its current address,
// or, on an SMBus adapter without receive-byte, from address itself.
bool i2c_probe(i2c_port& p, std::uint16_t address);
