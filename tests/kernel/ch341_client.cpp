// Runs in the QEMU guest: the tests' CH341A gadget seen from the host side through libusb,
// with command packets of the test's own, so a fault of the rig shows apart from one of the
// program. Finds the adapter at the USB path given, claims its interface, reads its version,
// writes a page past the page's end (the EEPROM wraps it within the page), finds the device
// address not acknowledged during the write cycle and acknowledged after it, and reads the
// page back. Prints "@@status ch341-rig-STEP N" (0 as expected) with "@@note" lines.
//
//   ch341_client BUS-PORT
#include <libusb.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

void status(const char* step, bool passed, const std::string& note = "") {
    if (!note.empty()) std::printf("@@note ch341-rig-%s %s\n", step, note.c_str());
    std::printf("@@status ch341-rig-%s %d\n", step, passed ? 0 : 1);
}

std::string usb_path(libusb_device* device) {
    std::uint8_t ports[8];
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < n; ++i) path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

libusb_device_handle* open_at(libusb_context* context, const std::string& path) {
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    libusb_device_handle* handle = nullptr;
    for (ssize_t i = 0; i < n && handle == nullptr; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == 0x1a86 && d.idProduct == 0x5512 &&
            usb_path(list[i]) == path && libusb_open(list[i], &handle) != 0)
            handle = nullptr;
    }
    libusb_free_device_list(list, 1);
    return handle;
}

struct endpoints {
    std::uint8_t in = 0, out = 0;
};

endpoints bulk_endpoints(libusb_device_handle* handle) {
    endpoints e;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(handle), &config) != 0) return e;
    const libusb_interface_descriptor& interface = config->interface[0].altsetting[0];
    for (int i = 0; i < interface.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& ep = interface.endpoint[i];
        if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
        ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? e.in : e.out) = ep.bEndpointAddress;
    }
    libusb_free_config_descriptor(config);
    return e;
}

// One command packet out, and the answer of `answer` bytes in; empty when either failed.
bytes exchange(libusb_device_handle* handle, const endpoints& e, bytes packet, int answer) {
    int moved = 0;
    if (libusb_bulk_transfer(handle, e.out, packet.data(), static_cast<int>(packet.size()), &moved, 1000) != 0 ||
        moved != static_cast<int>(packet.size()))
        return {};
    bytes in(static_cast<std::size_t>(answer));
    if (answer == 0) return in;
    if (libusb_bulk_transfer(handle, e.in, in.data(), answer, &moved, 1000) != 0 || moved != answer) return {};
    return in;
}

std::string hex(const bytes& b) {
    std::string text;
    char two[4];
    for (const auto v : b) {
        std::snprintf(two, sizeof two, "%02x", v);
        text += two;
    }
    return text.empty() ? "nothing" : text;
}

// Whether the device address of block 1 is acknowledged now.
bool block_answers(libusb_device_handle* handle, const endpoints& e) {
    const bytes back = exchange(handle, e, {0xAA, 0x74, 0x80, 0xA2, 0x75, 0x00}, 1);
    return back.size() == 1 && (back[0] & 0x80) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) {
        status("open", false, "libusb_init failed");
        return 0;
    }
    libusb_device_handle* handle = open_at(context, argv[1]);
    const bool claimed = handle != nullptr && libusb_claim_interface(handle, 0) == 0;
    status("open", claimed, handle == nullptr ? "no 1a86:5512 at " + std::string(argv[1]) : "");
    if (!claimed) {
        if (handle != nullptr) libusb_close(handle);
        libusb_exit(context);
        return 0;
    }
    std::uint8_t version[2] = {};
    const int got = libusb_control_transfer(handle, 0xC0, 0x5F, 0, 0, version, 2, 1000);
    status("version", got == 2 && version[0] == 0x30, "read " + std::to_string(got) + " bytes, " + hex({version, version + 2}));
    const endpoints e = bulk_endpoints(handle);
    status("endpoints", e.in != 0 && e.out != 0);

    // 16 bytes from 0x108: the last 8 run past the page's end onto its first 8. The device
    // address again straight after the stop, in the same packet: the write cycle has begun.
    bytes write = {0xAA, 0x74, 0x80, 0xA2, 0x80, 0x08, 0x90};
    for (int i = 0; i < 16; ++i) write.push_back(static_cast<std::uint8_t>(0x40 + i));
    write.insert(write.end(), {0x75, 0x74, 0x80, 0xA2, 0x75, 0x00});
    const bytes acknowledged = exchange(handle, e, write, 3);
    status("page-write", acknowledged.size() == 3 && acknowledged[0] == 0 && acknowledged[1] == 0,
           "status " + hex(acknowledged));
    status("busy-in-write-cycle", acknowledged.size() == 3 && (acknowledged[2] & 0x80) != 0);
    const timespec cycle{0, 6000000};
    ::nanosleep(&cycle, nullptr);
    status("ready-after-write-cycle", block_answers(handle, e));

    // Address, word, repeated start, 15 bytes acknowledged and the last one not.
    const bytes read = exchange(handle, e, {0xAA, 0x74, 0x80, 0xA2, 0x80, 0x00, 0x74, 0x80, 0xA3, 0xCF, 0xC0, 0x75, 0x00}, 19);
    bytes wanted = {0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) wanted.push_back(static_cast<std::uint8_t>(0x40 + (i + 8) % 16));
    status("wraps-within-page", read == wanted, "read " + hex(read));
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(context);
    std::fflush(stdout);
    return 0;
}
