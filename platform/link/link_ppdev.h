// The Linux parallel-port device back end (ppdev): a line-level back end. Internal to the
// radio link.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/link/link.h"

// A printer port's data and status registers.
constexpr link_abilities ppdev_abilities{true, false, 0, 0};

// Opens, locks and claims the device (exclusively: no other program's driver or ppdev client
// shares the port while the object holds it); nullptr with a message naming it when any of
// it fails. The object releases and closes the port when it goes. The table's entry for a
// ppdev path.
std::unique_ptr<link_port> open_ppdev_link(const link_description& description, std::string_view source,
                                           std::string& error);
