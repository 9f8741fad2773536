/*
 * Drives a parallel port's registers through ppdev ioctls. The descriptor is opened, locked and
 * claimed before it moves into the port object, so a failure at any step closes it on return and
 * no object exists without a claimed port.
 */
#include "platform/link/link_ppdev.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/link/link_lock.h"
#include "platform/link/link_reason.h"
#include "platform/os/unique_fd.h"

namespace {

class ppdev_link final : public link_port {
public:
    explicit ppdev_link(unique_fd fd) : fd_(std::move(fd)) {}
    // Runs before fd_ is destroyed, so the release still reaches an open descriptor.
    ~ppdev_link() override { (void)::ioctl(fd_.get(), PPRELEASE); }
    link_abilities abilities() const override { return ppdev_abilities; }

private:
    std::uint8_t get_data() override {
        unsigned char value = 0xFF;
        (void)::ioctl(fd_.get(), PPRDATA, &value);
        return value;
    }
    void put_data(std::uint8_t value) override {
        unsigned char v = value;
        (void)::ioctl(fd_.get(), PPWDATA, &v);
    }
    std::uint8_t get_status() override {
        // A failed ioctl has no way to be reported here, so the caller then sees all bits set.
        unsigned char value = 0xFF;
        (void)::ioctl(fd_.get(), PPRSTATUS, &value);
        return value;
    }

    unique_fd fd_;
};

}  // namespace

std::unique_ptr<link_port> open_ppdev_link(const link_description& d, std::string_view, std::string& error) {
    const std::string& path = d.path;
    unique_fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid()) {
        error = open_failure_reason(path, errno, "ppdev", "lp group");
        return nullptr;
    }
    if (!link_hold_exclusively(fd.get(), path, error)) return nullptr;
    // PPEXCL has to precede the first PPCLAIM, which registers the device with the sharing mode
    // chosen by then.
    if (::ioctl(fd.get(), PPEXCL) != 0 || ::ioctl(fd.get(), PPCLAIM) != 0) {
        error = errno == EBUSY ? link_in_use_reason(path) : "cannot claim " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<ppdev_link>(std::move(fd));
}
