// The CH341A USB adapter in its I2C mode (USB 1a86:5512), driven from user space through
// libusb-1.0: the radio's 24Cxx EEPROM at the level of its transfers, in the chip's command
// stream (ch341_stream.h). Internal to the radio link.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link/link.h"

// A device's 256 bytes read in one exchange, a whole 16-byte page written and its write cycle
// waited out in the adapter's stream.
constexpr link_abilities ch341_abilities{false, true, 256, 16, true};

// The adapters attached now, as ports naming their USB paths as sysfs does ("ch341:1-1",
// "ch341:3-2.4"), in order.
// Each call has a libusb context of its own, ended before it returns, so none crosses a fork.
std::vector<std::string> ch341_attached();

// The description text (parsed as description) with "ch341:" resolved to the one adapter
// attached ("ch341:,speed=400" to "ch341:1-1,speed=400"); false with a message listing each
// adapter as it can be named when several are attached. A description naming a path, or none
// attached, is left as it is: opening it says why.
bool ch341_resolve(std::string_view text, const link_description& description, std::string& resolved,
                   std::string& error);

// Finds the adapter, opens and locks its device node, claims its interface (a kernel driver
// bound to it is detached while the port is held) and sets the bus speed; nullptr with a reason
// naming the adapter or its device node when any of it fails. The table's entry for "ch341:".
std::unique_ptr<link_port> open_ch341_link(const link_description& description, std::string_view source,
                                           std::string& error);
