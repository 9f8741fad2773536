/*
 * Words a failed open from the errno passed in, with a hint for missing devices and refused access
 * and the system's text otherwise.
 */
#include "platform/link/link_reason.h"

#include <cerrno>
#include <cstring>

std::string open_failure_reason(const std::string& path, int error_number, std::string_view module,
                                std::string_view access) {
    const std::string head = "cannot open " + path + ": ";
    switch (error_number) {
    case ENOENT:
    // A device node can exist with no driver behind it.
    case ENODEV:
    case ENXIO:
        return head + "no such device (load module " + std::string(module) + ")";
    case EACCES:
    case EPERM:
        return head + "permission denied (" + std::string(access) + ")";
    default:
        return head + std::strerror(error_number);
    }
}
