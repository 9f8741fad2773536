// Why a port's device could not be opened, in words the operator can act on. Internal to
// the radio link layer.
#pragma once

#include <string>
#include <string_view>

// "cannot open PATH: ..." for the errno of a failed open: a missing device names the module
// that makes it, a refused one the way to be given access.
std::string open_failure_reason(const std::string& path, int error_number, std::string_view module,
                                std::string_view access);
