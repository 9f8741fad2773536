#include "platform/link/link_i2c.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

extern "C" {
#include <i2c/smbus.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/link/link_lock.h"
#include "platform/link/link_reason.h"
#include "platform/os/unique_fd.h"
#include "platform/link/radio_image.h"

namespace {

struct i2c_port {
    unique_fd fd;
    std::string path;
    bool plain_i2c = false;        // I2C_RDWR rather than the SMBus calls
    bool block_writes = false;     // a piece write is one transfer
    bool receive_byte = false;     // SMBus: a read from the current address
    int read_limit = 1;            // the most bytes one read transfer moves
    int selected_device = -1;      // the device I2C_SLAVE last chose
};

constexpr int first_device = 0x50;
// Each 256-byte block of the EEPROM answers at a device address of its own.
constexpr int device_count = static_cast<int>(radio_image_largest / radio_image_block);
constexpr int device_bytes = static_cast<int>(radio_image_block);
// The kernel moves at most this many bytes in one SMBus block call.
constexpr int smbus_block_max = I2C_SMBUS_BLOCK_MAX;

// Random reads and byte writes are the least an SMBus adapter must have.
constexpr unsigned long smbus_byte_transfers =
    I2C_FUNC_SMBUS_READ_BYTE_DATA | I2C_FUNC_SMBUS_WRITE_BYTE_DATA;

std::uint16_t device_of(std::uint16_t address) {
    return static_cast<std::uint16_t>(first_device | ((address >> 8) & 7));
}

std::uint8_t word_of(std::uint16_t address) { return static_cast<std::uint8_t>(address & 0xFF); }

bool transfer(const i2c_port& p, i2c_msg* messages, unsigned count) {
    i2c_rdwr_ioctl_data data{messages, count};
    return ::ioctl(p.fd.get(), I2C_RDWR, &data) == static_cast<int>(count);
}

// The SMBus calls address the device I2C_SLAVE chose; it is chosen again only on a change.
bool select_device(i2c_port& p, std::uint16_t device) {
    if (p.selected_device == device) return true;
    if (::ioctl(p.fd.get(), I2C_SLAVE, static_cast<unsigned long>(device)) != 0) {
        p.selected_device = -1;
        return false;
    }
    p.selected_device = device;
    return true;
}

// The adapter's number and the kernel's name for device on it ("3-0050"), from the i2c-dev
// device behind fd, whose minor number is the adapter's.
std::string client_name(int fd, int device) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%u-%04x", minor(st.st_rdev), static_cast<unsigned>(device));
    return name;
}

// The kernel driver bound to the client, as sysfs names it.
std::string driver_bound_to(const std::string& client) {
    if (client.empty()) return {};
    std::error_code ec;
    const auto link =
        std::filesystem::read_symlink(std::filesystem::path("/sys/bus/i2c/devices") / client / "driver", ec);
    return ec ? std::string() : link.filename().string();
}

std::string hex_device(int device) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(device));
    return text;
}

// A driver that holds one of the EEPROM's addresses would race us for the chip. The reason
// names the client as the driver's unbind file takes it.
bool no_driver_holds_the_eeprom(i2c_port& p, std::string& error) {
    for (int device = first_device; device < first_device + device_count; ++device) {
        if (::ioctl(p.fd.get(), I2C_SLAVE, static_cast<unsigned long>(device)) == 0) continue;
        if (errno != EBUSY) {
            error = "cannot use " + p.path + ": " + std::strerror(errno);
            return false;
        }
        const std::string client = client_name(p.fd.get(), device);
        const std::string driver = driver_bound_to(client);
        error = "cannot use " + p.path + ": " + (driver.empty() ? "a kernel driver" : "driver " + driver) +
                " holds " + hex_device(device) + " (unbind " + (client.empty() ? "it" : client) + ")";
        return false;
    }
    p.selected_device = first_device + device_count - 1;
    return true;
}

bool learn_functionality(i2c_port& p, std::string& error) {
    unsigned long funcs = 0;
    if (::ioctl(p.fd.get(), I2C_FUNCS, &funcs) != 0) {
        error = errno == ENOTTY || errno == EINVAL ? "cannot use " + p.path + ": not an I2C adapter"
                                                   : "cannot use " + p.path + ": " + std::strerror(errno);
        return false;
    }
    p.plain_i2c = (funcs & I2C_FUNC_I2C) != 0;
    if (!p.plain_i2c && (funcs & smbus_byte_transfers) != smbus_byte_transfers) {
        error = "cannot use " + p.path + ": no I2C nor SMBus byte transfers";
        return false;
    }
    const bool block_reads = (funcs & I2C_FUNC_SMBUS_READ_I2C_BLOCK) != 0;
    p.read_limit = p.plain_i2c ? device_bytes : block_reads ? smbus_block_max : 1;
    p.block_writes = p.plain_i2c || (funcs & I2C_FUNC_SMBUS_WRITE_I2C_BLOCK) != 0;
    p.receive_byte = (funcs & I2C_FUNC_SMBUS_READ_BYTE) != 0;
    return true;
}

bool lock_adapter(i2c_port& p, std::string& error) {
    return link_hold_exclusively(p.fd.get(), p.path, p.path + " is in use by another program", error);
}

// One read transfer of len bytes inside one device.
bool smbus_read(i2c_port& p, std::uint16_t address, std::uint8_t* buf, int len) {
    if (!select_device(p, device_of(address))) return false;
    if (len == 1) {
        const int value = i2c_smbus_read_byte_data(p.fd.get(), word_of(address));
        buf[0] = static_cast<std::uint8_t>(value);
        return value >= 0;
    }
    return i2c_smbus_read_i2c_block_data(p.fd.get(), word_of(address),
                                         static_cast<std::uint8_t>(len), buf) == len;
}

// One random or sequential read of len bytes inside one device. An adapter whose driver
// refuses a read of that length (its quirks) is asked for SMBus-sized pieces from then on.
bool plain_read(i2c_port& p, std::uint16_t address, std::uint8_t* buf, int len) {
    std::uint8_t word = word_of(address);
    std::array<i2c_msg, 2> messages{{
        {device_of(address), 0, 1, &word},
        {device_of(address), I2C_M_RD, static_cast<std::uint16_t>(len), buf},
    }};
    if (transfer(p, messages.data(), messages.size())) return true;
    if (errno != EOPNOTSUPP || len <= smbus_block_max) return false;
    p.read_limit = smbus_block_max;
    for (int at = 0; at < len; at += smbus_block_max) {
        const auto a = static_cast<std::uint16_t>(address + at);
        if (!plain_read(p, a, buf + at, std::min(smbus_block_max, len - at))) return false;
    }
    return true;
}

bool smbus_write(i2c_port& p, std::uint16_t address, const std::uint8_t* buf, int len) {
    if (!select_device(p, device_of(address))) return false;
    if (len == 1) return i2c_smbus_write_byte_data(p.fd.get(), word_of(address), buf[0]) == 0;
    if (!p.block_writes || len > smbus_block_max) return false;
    return i2c_smbus_write_i2c_block_data(p.fd.get(), word_of(address),
                                          static_cast<std::uint8_t>(len), buf) == 0;
}

bool i2c_open(i2c_port& p, const std::string& path, std::string& error) {
    p.path = path;
    p.selected_device = -1;
    p.fd.reset(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!p.fd.valid()) {
        error = open_failure_reason(path, errno, "i2c-dev", "i2c group or udev rule");
        return false;
    }
    if (!learn_functionality(p, error) || !no_driver_holds_the_eeprom(p, error) || !lock_adapter(p, error)) {
        p.fd.reset();
        return false;
    }
    return true;
}

bool i2c_read(i2c_port& p, std::uint16_t address, std::uint8_t* buf, int len) {
    if (len < 0) return false;
    for (int done = 0; done < len;) {
        const auto at = static_cast<std::uint16_t>(address + done);
        const int n = std::min({len - done, p.read_limit, device_bytes - word_of(at)});
        const bool read =
            p.plain_i2c ? plain_read(p, at, buf + done, n) : smbus_read(p, at, buf + done, n);
        if (!read) return false;
        done += n;
    }
    return true;
}

bool i2c_write(i2c_port& p, std::uint16_t address, const std::uint8_t* buf, int len) {
    if (len <= 0) return len == 0;
    if (!p.plain_i2c) return smbus_write(p, address, buf, len);
    std::array<std::uint8_t, 1 + smbus_block_max> bytes{};
    if (len > smbus_block_max) return false;
    bytes[0] = word_of(address);
    std::memcpy(bytes.data() + 1, buf, static_cast<std::size_t>(len));
    i2c_msg message{device_of(address), 0, static_cast<std::uint16_t>(len + 1), bytes.data()};
    return transfer(p, &message, 1);
}

bool i2c_probe(i2c_port& p, std::uint16_t address) {
    if (!p.plain_i2c && !p.receive_byte) {
        std::uint8_t value = 0;
        return smbus_read(p, address, &value, 1);
    }
    if (!p.plain_i2c) return select_device(p, device_of(address)) && i2c_smbus_read_byte(p.fd.get()) >= 0;
    std::uint8_t value = 0;
    i2c_msg message{device_of(address), I2C_M_RD, 1, &value};
    return transfer(p, &message, 1);
}

class i2c_link final : public link_port {
public:
    link_abilities abilities() const override {
        link_abilities a = i2c_abilities;
        a.largest_read = port.read_limit;
        a.largest_write = port.block_writes ? a.largest_write : 1;
        return a;
    }
    bool read(std::uint16_t address, std::uint8_t* buf, int len) override { return i2c_read(port, address, buf, len); }
    bool write(std::uint16_t address, const std::uint8_t* buf, int len) override {
        return i2c_write(port, address, buf, len);
    }
    bool probe(std::uint16_t address) override { return i2c_probe(port, address); }

    i2c_port port;
};

}  // namespace

std::unique_ptr<link_port> open_i2c_link(const link_description& d, std::string_view, std::string& error) {
    auto link = std::make_unique<i2c_link>();
    if (!i2c_open(link->port, d.path, error)) return nullptr;
    return link;
}
