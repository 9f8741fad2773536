// Run inside the QEMU guest: the transfer cases of the conformance table on the kernel's
// i2c-stub through i2c-dev, and a ppdev port opened, claimed, held and released on QEMU's
// printer port. Prints "@@status conformance-i2c-CASE N" (0 passed, 1 failed, 77 the stub
// cannot be brought into the case's state) with "@@note" lines saying what went wrong, and
// "@@status ppdev-STEP N" for the ppdev steps.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <i2c/smbus.h>
#include <linux/i2c-dev.h>
}

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "axt/eeprom.h"
#include "platform/link/link.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/os/unique_fd.h"
#include "tests/support/link_conformance.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

constexpr int block_bytes = 256;
constexpr int smbus_piece = 32;

// The stub's adapter number, from the adapters' names in sysfs; -1 when it is not loaded.
int stub_bus() {
    for (int n = 0; n < 64; ++n) {
        std::ifstream name("/sys/class/i2c-dev/i2c-" + std::to_string(n) + "/name");
        std::string text;
        if (std::getline(name, text) && text.find("stub") != std::string::npos) return n;
    }
    return -1;
}

std::string stub_device() { return "/dev/i2c-" + std::to_string(stub_bus()); }

// Every 256-byte block of image written into the chips that answer, straight through
// i2c-dev's SMBus calls rather than the link under test.
bool load_stub(const std::string& image, unsigned missing_blocks) {
    std::string chips;
    for (int b = 0; b < 8; ++b)
        if ((missing_blocks & (1u << b)) == 0) chips += (chips.empty() ? "0x5" : ",0x5") + std::to_string(b);
    const std::string reload = "(rmmod i2c-stub 2>/dev/null || ! grep -q '^i2c_stub ' /proc/modules) && "
                               "modprobe i2c-stub chip_addr=" + chips;
    if (std::system(reload.c_str()) != 0) return false;
    unique_fd fd(::open(stub_device().c_str(), O_RDWR | O_CLOEXEC));
    for (int b = 0; b < 8 && fd.valid(); ++b) {
        if ((missing_blocks & (1u << b)) != 0) continue;
        if (::ioctl(fd.get(), I2C_SLAVE, 0x50 + b) != 0) return false;
        for (int at = 0; at < block_bytes; at += smbus_piece) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data() + b * block_bytes + at);
            if (i2c_smbus_write_i2c_block_data(fd.get(), static_cast<std::uint8_t>(at), smbus_piece, bytes) != 0)
                return false;
        }
    }
    return fd.valid();
}

std::string stub_memory() {
    std::string memory(8 * block_bytes, '\xFF');
    unique_fd fd(::open(stub_device().c_str(), O_RDWR | O_CLOEXEC));
    for (int b = 0; b < 8 && fd.valid(); ++b) {
        if (::ioctl(fd.get(), I2C_SLAVE, 0x50 + b) != 0) continue;
        for (int at = 0; at < block_bytes; at += smbus_piece) {
            auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data() + b * block_bytes + at);
            (void)i2c_smbus_read_i2c_block_data(fd.get(), static_cast<std::uint8_t>(at), smbus_piece, bytes);
        }
    }
    return memory;
}

conformance_rig stub_rig() {
    return {
        "i2c-stub",
        [](const std::string& image, unsigned missing) {
            return load_stub(image, missing) ? "i2c:" + stub_device() : "";
        },
        // Nothing makes the stub's chips stop answering while the adapter is open.
        [](const std::string&, unsigned) { return std::string(); },
        stub_memory,
        stub_device,
    };
}

// The CH341A gadget of adapter 0 on a radio image of its own, restarted for each case with
// the simulated radio's options: a missing block as blocks=DIGITS, the cable coming off as
// unplug_after=N, which unbinds the adapter's controller at that start.
const std::string ch341_image = "/tmp/ch341-0.bin";

std::string ch341_port(const std::string& image, const std::string& options) {
    write_file(ch341_image, image);
    if (std::system(("sh /work/ch341-rig start 0 " + ch341_image + " " + options).c_str()) != 0) return "";
    std::ifstream path("/tmp/ch341-0.path");
    std::string text;
    return std::getline(path, text) ? "ch341:" + text : "";
}

// The adapter's device node, which the port's lock holds.
std::string ch341_lock_path() {
    std::string path;
    std::getline(std::ifstream("/tmp/ch341-0.path"), path);
    const auto number = [&](const char* name) {
        std::string text;
        std::getline(std::ifstream("/sys/bus/usb/devices/" + path + "/" + name), text);
        return std::string(3 - std::min<std::size_t>(3, text.size()), '0') + text;
    };
    return "/dev/bus/usb/" + number("busnum") + "/" + number("devnum");
}

conformance_rig ch341_rig() {
    return {
        "ch341",
        [](const std::string& image, unsigned missing) {
            std::string answering;
            for (int b = 0; b < 8; ++b)
                if ((missing & (1u << b)) == 0) answering += static_cast<char>('0' + b);
            return ch341_port(image, missing == 0 ? "" : "blocks=" + answering);
        },
        [](const std::string& image, unsigned starts) {
            return ch341_port(image, "unplug_after=" + std::to_string(starts));
        },
        [] { return read_file(ch341_image); },
        [] { return ch341_lock_path(); },
    };
}

void status(const std::string& name, int value, const std::string& note = "") {
    if (!note.empty()) std::printf("@@note %s %s\n", name.c_str(), note.c_str());
    std::printf("@@status %s %d\n", name.c_str(), value);
}

// Open and claim, a second program refused while the first holds the port, the lines, and
// release: the port opens again once the first lets go.
void ppdev_steps(const std::string& device) {
    std::string error;
    auto port = link_open(device, "AXT_LPT1", error);
    status("ppdev-open", port != nullptr && port->abilities().lines ? 0 : 1, error);
    if (port == nullptr) return;
    std::string second_error;
    const bool second = link_open(device, "AXT_LPT2", second_error) != nullptr;
    status("ppdev-held", !second && second_error == device + ": in use by another program" ? 0 : 1, second_error);
    port->write_data(0x5A);
    status("ppdev-lines", port->read_data() == 0x5A ? 0 : 1);
    port.reset();
    port = link_open(device, "AXT_LPT1", error);
    status("ppdev-release", port != nullptr ? 0 : 1, error);
}

// Run the transfer cases on one rig, each named PREFIX-CASE.
void run_cases(const conformance_rig& rig, const std::string& prefix) {
    for (const conformance_case& c : conformance_cases) {
        axt::release_port();
        const std::string failure = c.run(rig);
        const int value = failure.empty() ? 0 : failure == cannot_arrange ? 77 : 1;
        status(prefix + c.name, value, failure);
    }
    axt::release_port();
}

}  // namespace

//   kernel-conformance PPDEV_DEVICE    the cases on the stub, then the ppdev steps
//   kernel-conformance ch341           the cases on the CH341A gadget of adapter 0
int main(int argc, char** argv) {
    monotonic_use_virtual(true);  // the adapter's polls and the probes' pauses pass at once
    if (argc > 1 && std::string(argv[1]) == "ch341") {
        run_cases(ch341_rig(), "conformance-ch341-");
    } else {
        run_cases(stub_rig(), "conformance-i2c-");
        if (argc > 1) ppdev_steps(argv[1]);
    }
    std::fflush(stdout);
    return 0;
}
