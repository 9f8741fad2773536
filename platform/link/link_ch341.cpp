#include "platform/link/link_ch341.h"

#include <fcntl.h>
#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/link/ch341_stream.h"
#include "platform/link/link_lock.h"
#include "platform/link/link_reason.h"
#include "platform/link/radio_image.h"
#include "platform/os/unique_fd.h"

namespace {

constexpr std::uint16_t vendor_id = 0x1a86;
constexpr std::uint16_t product_id = 0x5512;
constexpr std::string_view prefix = "ch341:";
constexpr std::string_view no_adapter = "no CH341 adapter in I2C mode (USB 1a86:5512) is attached";
constexpr std::string_view access_fix = "the udev rule 60-axt-ch341.rules gives it to the user at the seat and the group plugdev";

constexpr int first_device = 0x50;
constexpr int device_bytes = static_cast<int>(radio_image_block);
constexpr int page_bytes = 16;
// A 24Cxx's write cycle at its longest, waited out in the chip after every write; a part still
// busy then is polled every millisecond, up to the bound an acknowledge poll has.
constexpr unsigned write_cycle_ms = 5;
constexpr unsigned repoll_ms = 1;
constexpr unsigned poll_limit_ms = 25;
// Beyond what the chip waits in the stream, how long a transfer may take before the adapter
// counts as gone.
constexpr unsigned transfer_timeout_ms = 1000;

// ---- libusb's objects, each released by its owner ----------------------------------------

// A libusb object released by the libusb call that frees it.
template <auto release>
struct released_by {
    template <typename T>
    void operator()(T* object) const {
        release(object);
    }
};
using context_owner = std::unique_ptr<libusb_context, released_by<libusb_exit>>;
using config_owner = std::unique_ptr<libusb_config_descriptor, released_by<libusb_free_config_descriptor>>;
using transfer_ptr = std::unique_ptr<libusb_transfer, released_by<libusb_free_transfer>>;

struct device_list {
    libusb_device** devices = nullptr;
    ssize_t count = 0;
    explicit device_list(libusb_context* ctx) { count = ctx != nullptr ? libusb_get_device_list(ctx, &devices) : 0; }
    device_list(const device_list&) = delete;
    device_list& operator=(const device_list&) = delete;
    ~device_list() {
        if (devices != nullptr) libusb_free_device_list(devices, 1);
    }
    std::span<libusb_device*> all() const {
        return {devices, count > 0 ? static_cast<std::size_t>(count) : 0};
    }
};

bool is_ch341(libusb_device* device) {
    libusb_device_descriptor d{};
    return libusb_get_device_descriptor(device, &d) == 0 && d.idVendor == vendor_id && d.idProduct == product_id;
}

// "BUS-PORT[.PORT]...", as sysfs names the device.
std::string usb_path_of(libusb_device* device) {
    std::array<std::uint8_t, 8> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    std::string path = std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < depth; ++i)
        path += (i == 0 ? "-" : ".") + std::to_string(ports[static_cast<std::size_t>(i)]);
    return path;
}

std::string node_of(libusb_device* device) {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return node;
}

std::string name_of(const std::string& usb_path) { return std::string(prefix) + usb_path; }

// A context of its own; without USB at all (no usbfs) there is none, and no adapter either.
bool start_libusb(context_owner& usb) {
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return false;
    usb.reset(ctx);
    return true;
}

// The adapters in the list by their USB paths, in order.
std::vector<std::string> paths_in(const device_list& list) {
    std::vector<std::string> paths;
    for (libusb_device* device : list.all())
        if (is_ch341(device)) paths.push_back(usb_path_of(device));
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> attached_paths() {
    context_owner usb;
    if (!start_libusb(usb)) return {};
    return paths_in(device_list(usb.get()));
}

std::string names_of(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += (text.empty() ? "" : ", ") + name_of(p);
    return text.empty() ? "none" : text;
}

// "ch341:" with more than one adapter attached: each as it can be named.
std::string several_attached(const std::vector<std::string>& paths) {
    return "\"ch341:\" fits several CH341 adapters; name one: " + names_of(paths);
}

// ---- the port ------------------------------------------------------------------------------

struct endpoints {
    int interface = -1;
    std::uint8_t out = 0;
    std::uint8_t in = 0;
    std::uint16_t out_packet = 0;
    std::uint16_t in_packet = 0;
};

// The interface with a bulk OUT and a bulk IN endpoint, as the device's descriptor gives them.
bool find_endpoints(libusb_device* device, endpoints& e) {
    libusb_config_descriptor* descriptor = nullptr;
    if (libusb_get_active_config_descriptor(device, &descriptor) != 0) return false;
    const config_owner config(descriptor);
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        if (interface.num_altsetting < 1) continue;
        const libusb_interface_descriptor& alt = interface.altsetting[0];
        endpoints found;
        found.interface = alt.bInterfaceNumber;
        for (int k = 0; k < alt.bNumEndpoints; ++k) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[k];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
                if (found.in == 0) {
                    found.in = ep.bEndpointAddress;
                    found.in_packet = ep.wMaxPacketSize;
                }
            } else if (found.out == 0) {
                found.out = ep.bEndpointAddress;
                found.out_packet = ep.wMaxPacketSize;
            }
        }
        if (found.in != 0 && found.out != 0) {
            e = found;
            return true;
        }
    }
    return false;
}

// Each transfer, as it completes (whole, failed or cancelled), counts itself off.
void LIBUSB_CALL transfer_done(libusb_transfer* t) { --*static_cast<std::size_t*>(t->user_data); }

struct ch341_port {
    context_owner usb;
    unique_fd node_fd;                       // the device node, opened and locked by us
    libusb_device_handle* handle = nullptr;  // on node_fd
    bool claimed = false;
    endpoints ep;
    std::string name;  // "ch341:1-1"
    std::string node;  // "/dev/bus/usb/001/002"
    std::string fault;  // why the adapter failed; once it has, every transfer fails at once

    ch341_port() = default;
    ch341_port(const ch341_port&) = delete;
    ch341_port& operator=(const ch341_port&) = delete;
    ~ch341_port() {
        if (claimed) libusb_release_interface(handle, ep.interface);  // reattaches a detached driver
        if (handle != nullptr) libusb_close(handle);
    }
};

// Whether the adapter has left the bus. A pulled cable often fails the transfer in progress as
// a plain protocol error before the hub reports the device gone, so a failed transfer is
// followed by a standard GET_STATUS request for a moment: it fails with "no device" once the
// device is gone, and succeeds while it is still there.
bool adapter_gone(const ch341_port& p) {
    constexpr int attempts = 20;
    constexpr useconds_t pause_us = 25'000;
    for (int i = 0; i < attempts; ++i) {
        std::array<unsigned char, 2> status{};
        const int rc = libusb_control_transfer(p.handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_STATUS, 0, 0,
                                               status.data(), status.size(), 100);
        if (rc == LIBUSB_ERROR_NO_DEVICE) return true;
        if (rc >= 0) return false;
        ::usleep(pause_us);
    }
    return false;
}

std::string transfer_failure(const ch341_port& p, libusb_transfer_status status) {
    const char* why = status == LIBUSB_TRANSFER_NO_DEVICE || adapter_gone(p) ? "the adapter was disconnected"
                      : status == LIBUSB_TRANSFER_TIMED_OUT                ? "the adapter did not answer"
                      : status == LIBUSB_TRANSFER_STALL                    ? "the adapter stalled"
                                                                           : "the transfer failed";
    return p.name + " (" + p.node + "): USB transfer failed: " + why;
}

// Runs the transfers at once, the reply's IN submitted before the command's OUT so that the
// chip can hand over each packet's reply while it takes the next packet; false with the
// adapter's fault when any of them does not complete whole. Each transfer ends by its own
// timeout at the latest.
bool run_transfers(ch341_port& p, std::span<libusb_transfer* const> transfers) {
    std::size_t submitted = 0;
    std::size_t pending = 0;
    for (; submitted < transfers.size(); ++submitted) {
        transfers[submitted]->user_data = &pending;
        const int rc = libusb_submit_transfer(transfers[submitted]);
        if (rc == 0) {
            ++pending;
            continue;
        }
        p.fault = p.name + " (" + p.node + "): USB transfer failed: " +
                  (rc == LIBUSB_ERROR_NO_DEVICE ? "the adapter was disconnected" : libusb_strerror(rc));
        for (std::size_t i = 0; i < submitted; ++i) (void)libusb_cancel_transfer(transfers[i]);
        break;
    }
    // A transfer is freed by its owner after this returns: every one submitted, cancelled or
    // not, has completed by then.
    while (pending > 0) (void)libusb_handle_events(p.usb.get());
    for (std::size_t i = 0; i < submitted && p.fault.empty(); ++i)
        if (transfers[i]->status != LIBUSB_TRANSFER_COMPLETED) p.fault = transfer_failure(p, transfers[i]->status);
    return p.fault.empty();
}

transfer_ptr bulk_transfer(const ch341_port& p, std::uint8_t endpoint, std::uint8_t* bytes, std::size_t len,
                           unsigned timeout_ms) {
    transfer_ptr t(libusb_alloc_transfer(0));
    if (t) libusb_fill_bulk_transfer(t.get(), p.handle, endpoint, bytes, static_cast<int>(len), transfer_done,
                                     nullptr, timeout_ms);
    return t;
}

// One exchange: the command out, its reply in. What the reply says, or cut_short with the
// adapter's fault when the transfers failed.
ch341::reply_verdict exchange(ch341_port& p, const ch341::command& c, std::uint8_t* data) {
    if (!p.fault.empty()) return ch341::reply_verdict::cut_short;
    std::vector<std::uint8_t> out = c.out;
    std::vector<std::uint8_t> reply(c.reply_bytes);
    const unsigned timeout = transfer_timeout_ms + c.wait_ms;
    transfer_ptr in = reply.empty() ? nullptr : bulk_transfer(p, p.ep.in, reply.data(), reply.size(), timeout);
    transfer_ptr sent = bulk_transfer(p, p.ep.out, out.data(), out.size(), timeout);
    std::vector<libusb_transfer*> transfers;
    if (!reply.empty()) transfers.push_back(in.get());
    transfers.push_back(sent.get());
    if (std::find(transfers.begin(), transfers.end(), nullptr) != transfers.end()) {
        p.fault = p.name + ": out of memory for a USB transfer";
        return ch341::reply_verdict::cut_short;
    }
    if (!run_transfers(p, transfers)) return ch341::reply_verdict::cut_short;
    const std::size_t got = in ? static_cast<std::size_t>(in->actual_length) : 0;
    const auto verdict = ch341::unpack_reply(c, std::span(reply).first(got), data);
    if (verdict == ch341::reply_verdict::cut_short)
        p.fault = p.name + " (" + p.node + "): the adapter's reply was cut short (" + std::to_string(got) + " of " +
                  std::to_string(c.reply_bytes) + " bytes)";
    return verdict;
}

std::uint8_t device_of(std::uint16_t address) { return static_cast<std::uint8_t>(first_device | ((address >> 8) & 7)); }
std::uint8_t word_of(std::uint16_t address) { return static_cast<std::uint8_t>(address & 0xFF); }

bool ch341_read(ch341_port& p, std::uint16_t address, std::uint8_t* buf, int len) {
    for (int done = 0; done < len;) {
        const auto at = static_cast<std::uint16_t>(address + done);
        const int n = std::min(len - done, device_bytes - word_of(at));
        const auto c = ch341::pack_read(device_of(at), word_of(at), static_cast<std::size_t>(n));
        if (exchange(p, c, buf + done) != ch341::reply_verdict::acknowledged) return false;
        done += n;
    }
    return true;
}

// The write and its write cycle, both in the chip's stream; a part slower than the longest
// cycle is polled until it answers again.
bool ch341_write(ch341_port& p, std::uint16_t address, const std::uint8_t* buf, int len) {
    if (len <= 0) return len == 0;
    if (len > page_bytes || word_of(address) / page_bytes != word_of(static_cast<std::uint16_t>(address + len - 1)) / page_bytes)
        return false;
    const auto c = ch341::pack_write(device_of(address), word_of(address),
                                     std::span(buf, static_cast<std::size_t>(len)), write_cycle_ms);
    auto verdict = exchange(p, c, nullptr);
    for (unsigned waited = write_cycle_ms; verdict == ch341::reply_verdict::busy && waited < poll_limit_ms;
         waited += repoll_ms) {
        verdict = exchange(p, ch341::pack_poll(device_of(address), repoll_ms), nullptr);
    }
    return verdict == ch341::reply_verdict::acknowledged;
}

bool ch341_probe(ch341_port& p, std::uint16_t address) {
    std::uint8_t value = 0;
    return exchange(p, ch341::pack_probe(device_of(address)), &value) == ch341::reply_verdict::acknowledged;
}

class ch341_link final : public link_port {
public:
    link_abilities abilities() const override { return ch341_abilities; }
    bool read(std::uint16_t address, std::uint8_t* buf, int len) override {
        return len >= 0 && ch341_read(port, address, buf, len);
    }
    bool write(std::uint16_t address, const std::uint8_t* buf, int len) override {
        return ch341_write(port, address, buf, len);
    }
    bool probe(std::uint16_t address) override { return ch341_probe(port, address); }
    std::string fault() const override { return port.fault; }

    ch341_port port;
};

// The code of a speed the description's parser let through.
ch341::bus_speed speed_of(unsigned khz) {
    const auto at = std::find(ch341::bus_speeds_khz.begin(), ch341::bus_speeds_khz.end(), khz);
    return at == ch341::bus_speeds_khz.end() ? ch341::bus_speed::khz100
                                             : static_cast<ch341::bus_speed>(at - ch341::bus_speeds_khz.begin());
}

// The adapter the description names: its path, or the one attached.
libusb_device* find_adapter(const device_list& list, const link_description& d, std::string& error) {
    std::vector<libusb_device*> found;
    for (libusb_device* device : list.all())
        if (is_ch341(device) && (d.path.empty() || usb_path_of(device) == d.path)) found.push_back(device);
    if (found.size() == 1) return found[0];
    const std::vector<std::string> paths = paths_in(list);
    if (!paths.empty() && !found.empty()) {
        error = several_attached(paths);
        return nullptr;
    }
    error = no_adapter;
    if (!paths.empty()) error += " at USB path " + d.path + " (attached: " + names_of(paths) + ")";
    return nullptr;
}

// The device node opened by us, so that a refusal says which node and how to be let in, and
// locked, so that another instance of the program is told the port is in use.
bool open_node(ch341_port& p, std::string& error) {
    p.node_fd.reset(::open(p.node.c_str(), O_RDWR | O_CLOEXEC));
    if (!p.node_fd.valid()) {
        const int e = errno;
        error = e == EACCES || e == EPERM ? open_failure_reason(p.node, e, "", access_fix)
                                          : "cannot open " + p.node + " (" + p.name + "): " + std::strerror(e);
        return false;
    }
    return link_hold_exclusively(p.node_fd.get(), p.node, link_in_use_reason(p.name), error);
}

bool claim(ch341_port& p, libusb_device* device, std::string& error) {
    int rc = libusb_wrap_sys_device(p.usb.get(), static_cast<intptr_t>(p.node_fd.get()), &p.handle);
    if (rc != 0) {
        p.handle = nullptr;
        error = "cannot use " + p.node + " (" + p.name + "): " + libusb_strerror(rc);
        return false;
    }
    if (!find_endpoints(device, p.ep)) {
        error = "cannot use " + p.name + ": its interface has no bulk endpoints (not a CH341A in I2C mode?)";
        return false;
    }
    // The command packets and their replies are the USB packets: 32 bytes on the CH341A.
    if (p.ep.out_packet != ch341::packet_size || p.ep.in_packet != ch341::packet_size) {
        error = "cannot use " + p.name + ": its bulk packets hold " + std::to_string(p.ep.out_packet) + " and " +
                std::to_string(p.ep.in_packet) + " bytes, not the CH341A's " + std::to_string(ch341::packet_size);
        return false;
    }
    (void)libusb_set_auto_detach_kernel_driver(p.handle, 1);
    rc = libusb_claim_interface(p.handle, p.ep.interface);
    if (rc != 0) {
        error = rc == LIBUSB_ERROR_BUSY ? link_in_use_reason(p.name)
                                        : "cannot claim " + p.name + " (" + p.node + "): " + libusb_strerror(rc);
        return false;
    }
    p.claimed = true;
    return true;
}

}  // namespace

std::vector<std::string> ch341_attached() {
    std::vector<std::string> ports = attached_paths();
    for (std::string& port : ports) port = name_of(port);
    return ports;
}

bool ch341_resolve(std::string_view text, const link_description& d, std::string& resolved, std::string& error) {
    resolved = std::string(text);
    if (!d.path.empty()) return true;
    const std::vector<std::string> paths = attached_paths();
    if (paths.size() == 1) {
        resolved = name_of(paths[0]) + std::string(text.substr(prefix.size()));
        return true;
    }
    if (paths.size() > 1) {
        error = several_attached(paths);
        return false;
    }
    return true;
}

std::unique_ptr<link_port> open_ch341_link(const link_description& d, std::string_view, std::string& error) {
    auto link = std::make_unique<ch341_link>();
    ch341_port& p = link->port;
    if (!start_libusb(p.usb)) {
        error = std::string(no_adapter);
        return nullptr;
    }
    const device_list list(p.usb.get());
    libusb_device* device = find_adapter(list, d, error);
    if (device == nullptr) return nullptr;
    p.name = name_of(usb_path_of(device));
    p.node = node_of(device);
    if (!open_node(p, error) || !claim(p, device, error)) return nullptr;
    if (exchange(p, ch341::pack_speed(speed_of(d.speed_khz)), nullptr) != ch341::reply_verdict::acknowledged) {
        error = "cannot set the bus speed: " + p.fault;
        return nullptr;
    }
    return link;
}
