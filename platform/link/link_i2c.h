// The Linux I2C adapter back end (i2c-dev): the radio's 24Cxx EEPROM reached directly, at
// the level of its transfers: the transfer-level back end. Internal to the radio link.
//
// EEPROM address A lies in 7-bit device 0x50 | ((A >> 8) & 7) at word address A & 0xFF.
// An adapter with plain I2C transfers gets I2C_RDWR (never more than two messages); one
// with the SMBus calls only gets those, each used where the adapter has it; any transfer
// error counts as a missing acknowledge.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/link/link.h"

// An I2C adapter at its best: a device's 256 bytes read at once, an SMBus block written; an
// adapter's port gives what it can do of that.
constexpr link_abilities i2c_abilities{false, true, 256, 32};

// Opens the adapter, learns what it can do, makes sure no kernel driver holds the EEPROM's
// addresses and takes the lock; nullptr with a reason naming the path when any of it fails.
// The table's entry for "i2c:".
std::unique_ptr<link_port> open_i2c_link(const link_description& description, std::string_view source,
                                         std::string& error);
