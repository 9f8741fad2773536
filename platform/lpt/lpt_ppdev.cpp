#include "platform/lpt/lpt_ppdev.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/lpt/lpt_lock.h"
#include "platform/lpt/lpt_reason.h"

bool ppdev_open(ppdev_port& p, const std::string& path, std::string& error) {
    p.fd.reset(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!p.fd.valid()) {
        error = open_failure_reason(path, errno, "ppdev", "lp group");
        return false;
    }
    if (!lpt_hold_exclusively(p.fd.get(), path, error)) {
        p.fd.reset();
        return false;
    }
    // Exclusive: no other program's driver or ppdev client shares the port while we hold it.
    if (::ioctl(p.fd.get(), PPEXCL) != 0 || ::ioctl(p.fd.get(), PPCLAIM) != 0) {
        error = errno == EBUSY ? lpt_in_use_reason(path)
                               : "cannot claim " + path + ": " + std::strerror(errno);
        p.fd.reset();
        return false;
    }
    p.claimed = true;
    return true;
}

void ppdev_close(ppdev_port& p) {
    if (p.claimed) (void)::ioctl(p.fd.get(), PPRELEASE);
    p.claimed = false;
    p.fd.reset();
}

std::uint8_t ppdev_read_data(const ppdev_port& p) {
    unsigned char value = 0xFF;
    (void)::ioctl(p.fd.get(), PPRDATA, &value);
    return value;
}

void ppdev_write_data(const ppdev_port& p, std::uint8_t value) {
    unsigned char v = value;
    (void)::ioctl(p.fd.get(), PPWDATA, &v);
}

std::uint8_t ppdev_read_status(const ppdev_port& p) {
    unsigned char value = 0xFF;
    (void)::ioctl(p.fd.get(), PPRSTATUS, &value);
    return value;
}
