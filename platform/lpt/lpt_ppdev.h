// The Linux parallel-port device back end. Internal to the printer-port layer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/unique_fd.h"

struct ppdev_port {
    unique_fd fd;
    bool claimed = false;
};

// Opens and claims the device; false with a message naming it when either fails.
bool ppdev_open(ppdev_port& p, const std::string& path, std::string& error);
void ppdev_close(ppdev_port& p);
std::uint8_t ppdev_read_data(const ppdev_port& p);
void ppdev_write_data(const ppdev_port& p, std::uint8_t value);
std::uint8_t ppdev_read_status(const ppdev_port& p);
