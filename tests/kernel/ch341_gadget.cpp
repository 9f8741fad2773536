// Runs in the QEMU guest: a CH341A in its I2C mode (USB 1a86:5512) on a USB device
// controller, through a FunctionFS function the guest's configfs gadget holds. It writes the
// function's descriptors, answers the chip's vendor version request on ep0, takes bulk OUT in
// 32-byte command packets and answers each packet's IN sub-commands on bulk IN in order,
// with the radio's EEPROM behind (ch341_chip). Where the cable is to come off
// (unplug_after=N) it unbinds its own controller, as a pulled cable does, and goes on
// answering once the controller is bound again. After each packet COUNTS holds what the
// chip did, as "NAME VALUE" lines.
//
//   ch341_gadget FFS_DIR UDC_FILE IMAGE COUNTS [OPTION[,OPTION]...]
#include <endian.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/unique_fd.h"
#include "tests/kernel/ch341_chip.h"

namespace {

constexpr std::uint16_t bulk_packet = ch341_packet_size;
constexpr std::uint16_t interrupt_packet = 8;
// The vendor request that reads the chip's version, and what a CH341A answers.
constexpr std::uint8_t version_request = 0x5F;
constexpr std::uint8_t version[] = {0x30, 0x00};

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void endpoint(std::vector<std::uint8_t>& out, std::uint8_t address, std::uint8_t type, std::uint16_t size,
              std::uint8_t interval) {
    out.insert(out.end(), {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, address, type});
    put16(out, size);
    out.push_back(interval);
}

// The chip's one interface at full speed, its endpoints in the chip's order: bulk IN, bulk
// OUT, interrupt IN (ep1, ep2, ep3 of the function). The controller gives their addresses;
// vendor requests to the device come to ep0 as the chip's do.
std::vector<std::uint8_t> descriptors() {
    std::vector<std::uint8_t> body = {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 3, 0xFF, 0x01, 0x02, 0};
    endpoint(body, 1 | USB_DIR_IN, USB_ENDPOINT_XFER_BULK, bulk_packet, 0);
    endpoint(body, 2 | USB_DIR_OUT, USB_ENDPOINT_XFER_BULK, bulk_packet, 0);
    endpoint(body, 3 | USB_DIR_IN, USB_ENDPOINT_XFER_INT, interrupt_packet, 1);
    std::vector<std::uint8_t> out;
    put32(out, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    put32(out, static_cast<std::uint32_t>(4 * 4 + body.size()));
    put32(out, FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_ALL_CTRL_RECIP);
    put32(out, 4);  // descriptors at full speed
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> no_strings() {
    std::vector<std::uint8_t> out;
    put32(out, FUNCTIONFS_STRINGS_MAGIC);
    put32(out, 16);
    put32(out, 0);
    put32(out, 0);
    return out;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "ch341_gadget: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Bulk IN in order of the packets, apart from the thread that takes bulk OUT: the host may
// send several packets in one transfer before it reads any answer.
struct answer_queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::vector<std::uint8_t>> answers;

    void push(std::vector<std::uint8_t> answer) {
        {
            const std::lock_guard hold(lock);
            answers.push_back(std::move(answer));
        }
        ready.notify_one();
    }
    std::vector<std::uint8_t> pop() {
        std::unique_lock hold(lock);
        ready.wait(hold, [this] { return !answers.empty(); });
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    void clear() {
        const std::lock_guard hold(lock);
        answers.clear();
    }
};

void write_counts(const std::string& path, const ch341_counts& counts) {
    const std::string temporary = path + ".new";
    unique_fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.valid() && write_fully(fd.get(), ch341_counts_text(counts))) ::rename(temporary.c_str(), path.c_str());
}

// A blocking endpoint I/O fails while the function is disabled; it blocks again until the
// host configures the device anew.
bool transient(int error) { return error == ESHUTDOWN || error == EINTR || error == EAGAIN || error == ECONNRESET; }

void answer_control(int ep0, const usb_ctrlrequest& setup) {
    const bool to_host = (setup.bRequestType & USB_DIR_IN) != 0;
    const std::uint16_t length = le16toh(setup.wLength);
    if (to_host && (setup.bRequestType & USB_TYPE_MASK) == USB_TYPE_VENDOR && setup.bRequest == version_request) {
        (void)::write(ep0, version, std::min<std::size_t>(length, sizeof version));
    } else if (to_host) {
        (void)::read(ep0, nullptr, 0);  // a stall: the chip knows no other request to the host
    } else {
        std::vector<std::uint8_t> data(length);
        (void)::read(ep0, data.data(), data.size());  // taken and acknowledged
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ch341_gadget FFS_DIR UDC_FILE IMAGE COUNTS [OPTIONS]\n");
        return 2;
    }
    const std::string ffs = argv[1], udc_file = argv[2], image = argv[3], counts_path = argv[4];
    ch341_chip chip;
    std::string error;
    if (!ch341_chip_open(chip, image, argc > 5 ? argv[5] : "", error)) {
        std::fprintf(stderr, "ch341_gadget: %s\n", error.c_str());
        return 1;
    }
    write_counts(counts_path, chip.counts);
    unique_fd ep0(::open((ffs + "/ep0").c_str(), O_RDWR | O_CLOEXEC));
    if (!ep0.valid()) fail("open " + ffs + "/ep0");
    if (!write_fully(ep0.get(), descriptors())) fail("descriptors");
    if (!write_fully(ep0.get(), no_strings())) fail("strings");
    unique_fd bulk_in(::open((ffs + "/ep1").c_str(), O_RDWR | O_CLOEXEC));
    unique_fd bulk_out(::open((ffs + "/ep2").c_str(), O_RDWR | O_CLOEXEC));
    if (!bulk_in.valid() || !bulk_out.valid()) fail("open the bulk endpoints");

    answer_queue queue;
    std::thread control([&] {
        usb_functionfs_event event{};
        while (true) {
            const ssize_t n = ::read(ep0.get(), &event, sizeof event);
            if (n < 0 && transient(errno)) continue;
            if (n != static_cast<ssize_t>(sizeof event)) fail("ep0");
            if (event.type == FUNCTIONFS_SETUP) answer_control(ep0.get(), event.u.setup);
        }
    });
    std::thread in([&] {
        while (true) {
            const auto answer = queue.pop();
            // An answer the host no longer collects (it was unplugged or reset) goes nowhere.
            while (::write(bulk_in.get(), answer.data(), answer.size()) < 0 && errno == EINTR) {
            }
        }
    });
    std::array<std::uint8_t, ch341_packet_size> packet{};
    while (true) {
        const ssize_t n = ::read(bulk_out.get(), packet.data(), packet.size());
        if (n < 0) {
            if (!transient(errno)) fail("bulk OUT");
            continue;
        }
        const auto answer = ch341_chip_packet(chip, std::span(packet.data(), static_cast<std::size_t>(n)));
        if (!answer) {
            queue.clear();
            unique_fd udc(::open(udc_file.c_str(), O_WRONLY | O_CLOEXEC));
            if (!udc.valid() || !write_fully(udc.get(), std::string_view("\n"))) fail("unbind " + udc_file);
        } else if (!answer->empty()) {
            queue.push(*answer);
        }
        write_counts(counts_path, chip.counts);
    }
}
