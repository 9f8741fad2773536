// The simulated adapter: the master's two outputs and the device's data output meet on
// open-drain lines (wired-AND), and the device reacts to the edges it sees, as a 24Cxx
// EEPROM of up to 2 KiB does.
#include "platform/link/link_sim.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/link/link_lock.h"
#include "platform/link/link_test_hooks.h"
#include "platform/link/radio_image.h"
#include "platform/os/files.h"
#include "platform/os/monotonic.h"

namespace {

constexpr std::uint8_t clock_bit = 0x01;  // 1 pulls the clock line low
constexpr std::uint8_t data_bit = 0x02;   // 1 pulls the data line low
constexpr std::uint8_t status_data_bit = 0x80;
constexpr std::size_t block_size = radio_image_block;

bool data_line_high(const sim_radio& r) { return r.master_data_high && !r.device_data_low; }

std::size_t page_size(const sim_radio& r) { return r.options.page_size; }

bool busy(const sim_radio& r) { return monotonic_now_us() < r.busy_until_us; }

bool block_answers(const sim_radio& r, std::uint8_t block) {
    return !r.options.unplugged && block < r.memory.size() / block_size &&
           (r.options.block_mask & (1u << block)) != 0;
}

void clear_page(sim_radio& r) {
    r.page.fill(-1);
    r.page_filled = false;
}

void store_byte(sim_radio& r, std::uint16_t address, std::uint8_t value) {
    r.memory[address] = value;
    // Written through at once so that a test or a second process sees every stored byte.
    if (!r.image.valid()) return;
    while (::pwrite(r.image.get(), &value, 1, static_cast<off_t>(address)) < 0 && errno == EINTR) {
    }
}

// A stop after whole data bytes starts the internal write cycle.
void commit_page(sim_radio& r) {
    if (!r.options.readonly)
        for (std::size_t i = 0; i < page_size(r); ++i)
            if (r.page[i] >= 0)
                store_byte(r, static_cast<std::uint16_t>(r.page_base + i),
                           static_cast<std::uint8_t>(r.page[i]));
    r.busy_until_us = monotonic_now_us() + sim_write_cycle_us;
}

void apply_scheduled_changes(sim_radio& r) {
    for (const auto& c : r.scheduled)
        if (c.start == r.start_count) r.memory[c.address] = c.value;
}

void on_start(sim_radio& r) {
    ++r.start_count;
    apply_scheduled_changes(r);
    r.device_data_low = false;
    clear_page(r);
    const bool ignored = r.options.flaky != 0 && r.start_count % r.options.flaky == 0;
    if (r.options.unplug_after != 0 && r.start_count > r.options.unplug_after)
        r.options.unplugged = true;
    if (busy(r) || ignored) {
        r.phase = sim_phase::idle;
        return;
    }
    r.phase = sim_phase::receiving;
    r.field = sim_field::device_address;
    r.bits = 0;
    r.shift = 0;
}

void on_stop(sim_radio& r) {
    // The stop's own clock pulse is the first bit of a byte that never comes: one bit in
    // means the stop fell on a byte boundary; more means it cut a byte, which aborts the write.
    const bool on_boundary = r.phase == sim_phase::receiving && r.bits == 1;
    if (on_boundary && r.field == sim_field::data && r.page_filled) commit_page(r);
    clear_page(r);
    r.phase = sim_phase::idle;
    r.device_data_low = false;
}

void load_next_byte(sim_radio& r) {
    r.shift = r.memory[r.address % r.memory.size()];
    r.address = static_cast<std::uint16_t>((r.address + 1) % r.memory.size());
    r.bits = 0;
    r.phase = sim_phase::sending;
    r.device_data_low = (r.shift & 0x80) == 0;
}

// Whether the device acknowledges a whole byte it received.
bool accept_byte(sim_radio& r, std::uint8_t byte) {
    switch (r.field) {
    case sim_field::device_address: {
        const auto block = static_cast<std::uint8_t>((byte >> 1) & 0x07);
        if ((byte & 0xF0) != 0xA0 || !block_answers(r, block)) return false;
        r.block = block;
        r.read_mode = (byte & 0x01) != 0;
        r.field = sim_field::word_address;
        return true;
    }
    case sim_field::word_address:
        r.address = static_cast<std::uint16_t>(r.block * block_size + byte);
        r.page_base = static_cast<std::uint16_t>(r.address & ~(page_size(r) - 1));
        r.field = sim_field::data;
        return true;
    case sim_field::data:
        r.page[r.address % page_size(r)] = byte;
        r.page_filled = true;
        // Within one write the counter rolls over inside its page, as the device's does: a
        // 16-byte write to a part with 8-byte pages puts its last 8 bytes over its first.
        r.address = static_cast<std::uint16_t>(r.page_base + (r.address + 1) % page_size(r));
        return true;
    }
    return false;
}

void on_clock_rise(sim_radio& r) {
    if (r.phase == sim_phase::receiving) {
        r.shift = static_cast<std::uint8_t>((r.shift << 1) | (data_line_high(r) ? 1 : 0));
        ++r.bits;
    } else if (r.phase == sim_phase::awaiting_ack) {
        r.master_acked = !data_line_high(r);
    }
}

void on_clock_fall(sim_radio& r) {
    switch (r.phase) {
    case sim_phase::idle:
        break;
    case sim_phase::receiving:
        if (r.bits < 8) break;
        if (accept_byte(r, r.shift)) {
            r.phase = sim_phase::acknowledging;
            r.device_data_low = true;
        } else {
            r.phase = sim_phase::idle;
        }
        break;
    case sim_phase::acknowledging:
        r.device_data_low = false;
        if (r.read_mode) {
            load_next_byte(r);
        } else {
            r.phase = sim_phase::receiving;
            r.bits = 0;
            r.shift = 0;
        }
        break;
    case sim_phase::sending:
        if (++r.bits == 8) {
            r.device_data_low = false;
            r.phase = sim_phase::awaiting_ack;
        } else {
            r.device_data_low = (r.shift & (0x80 >> r.bits)) == 0;
        }
        break;
    case sim_phase::awaiting_ack:
        if (r.master_acked) load_next_byte(r);
        else r.phase = sim_phase::idle;
        break;
    }
}

void set_data(sim_radio& r, bool high) {
    const bool before = data_line_high(r);
    r.master_data_high = high;
    const bool after = data_line_high(r);
    if (!r.clock_high || before == after) return;
    if (after) on_stop(r);
    else on_start(r);
}

void set_clock(sim_radio& r, bool high) {
    if (r.clock_high == high) return;
    r.clock_high = high;
    if (high) on_clock_rise(r);
    else on_clock_fall(r);
}

std::string system_error(const std::string& what, const std::string& path) {
    return what + " simulated radio image " + path + ": " + std::strerror(errno);
}

// The new image takes its name only once it is whole, and never replaces a file that took
// the name meanwhile; the lock that holds it is that of its temporary file.
bool create_factory_image(sim_radio& r, std::string& error) {
    temporary_file image;
    if (!image.create_beside(r.image_path)) {
        error = system_error("cannot create", r.image_path);
        return false;
    }
    if (!link_hold_exclusively(image.fd(), r.image_path, error)) return false;
    r.memory = factory_radio_image();
    if (::fchmod(image.fd(), 0644 & new_file_mode()) != 0 || !write_fully(image.fd(), r.memory)) {
        error = system_error("cannot write", r.image_path);
        return false;
    }
    if (!image.link_to(r.image_path)) {
        error = system_error("cannot create", r.image_path);
        return false;
    }
    r.image = image.release_fd();
    return true;
}

bool load_image(sim_radio& r, std::string& error) {
    const int flags = (r.options.readonly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    unique_fd fd(::open(r.image_path.c_str(), flags));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        error = system_error("cannot open", r.image_path);
        return false;
    }
    if (!link_hold_exclusively(fd.get(), r.image_path, error)) return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (!S_ISREG(st.st_mode) || !is_radio_image_size(size)) {
        error = radio_image_size_error(r.image_path, st.st_size);
        return false;
    }
    r.memory.assign(size, 0xFF);
    if (!read_fully(fd.get(), r.memory)) {
        error = system_error("cannot read", r.image_path);
        return false;
    }
    if (r.options.readonly)
        r.held = std::move(fd);
    else
        r.image = std::move(fd);
    return true;
}

}  // namespace

std::vector<std::uint8_t> factory_radio_image(std::size_t size) {
    std::vector<std::uint8_t> image(radio_image_largest, 0xFF);
    image[0x300] = 0xA5;
    image[0x301] = 0x00;
    image[0x302] = 0x96;
    for (int channel = 0; channel < 100; ++channel)
        image[static_cast<std::size_t>(0x330 + 0x100 * (channel / 20) + 8 * (channel % 20))] = 0x00;
    image.resize(is_radio_image_size(size) ? size : radio_image_largest);
    return image;
}

bool sim_open(sim_radio& r, const std::string& path, const sim_options& options,
              std::string& error) {
    r.image_path = path;
    r.options = options;
    clear_page(r);
    struct stat st {};
    if (::stat(r.image_path.c_str(), &st) != 0 && errno == ENOENT && !options.existing)
        return create_factory_image(r, error);
    return load_image(r, error);
}

void sim_write_data(sim_radio& r, std::uint8_t value) {
    const bool clock_high = (value & clock_bit) == 0;
    const bool data_high = (value & data_bit) == 0;
    // Both lines changed by one write: the data line moves while the clock is low, so a
    // single write never makes a start or stop condition by accident.
    if (clock_high == r.clock_high) {
        set_data(r, data_high);
    } else if (!clock_high) {
        set_clock(r, false);
        set_data(r, data_high);
    } else {
        set_data(r, data_high);
        set_clock(r, true);
    }
}

std::uint8_t sim_read_status(const sim_radio& r) {
    return data_line_high(r) ? status_data_bit : 0x00;
}

namespace {

class sim_link final : public link_port {
public:
    link_abilities abilities() const override { return sim_abilities; }
    sim_radio radio;

private:
    std::uint8_t get_data() override { return data(); }  // the adapter's latch reads back as written
    void put_data(std::uint8_t value) override { sim_write_data(radio, value); }
    std::uint8_t get_status() override { return sim_read_status(radio); }
};

}  // namespace

std::unique_ptr<link_port> open_sim_link(const link_description& d, std::string_view, std::string& error) {
    auto port = std::make_unique<sim_link>();
    if (!sim_open(port->radio, d.path, d.sim, error)) return nullptr;
    return port;
}

bool link_sim_change_at_start(link_port& port, unsigned start, std::uint16_t address, std::uint8_t value) {
    auto* sim = dynamic_cast<sim_link*>(&port);
    if (sim == nullptr || address >= sim->radio.memory.size()) return false;
    sim->radio.scheduled.push_back({start, address, value});
    return true;
}
