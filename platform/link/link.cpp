// The table of back ends, and what every port object shares: the shadow of the data
// register and the line trace.
#include "platform/link/link.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/link/link_ch341.h"
#include "platform/link/link_i2c.h"
#include "platform/link/link_ppdev.h"
#include "platform/link/link_sim.h"
#include "platform/link/link_test_hooks.h"

namespace {

bool trace_on = false;
std::vector<link_trace_event> trace_events;

void record(link_trace_event::kind_t kind, std::uint8_t value) {
    if (trace_on) trace_events.push_back({kind, value});
}

std::unique_ptr<link_port> open_none(const link_description&, std::string_view source, std::string& error) {
    error = std::string(source) + " is none: no such port";
    return nullptr;
}

// The description read, or the message that names its source and the bad part.
bool read_description(std::string_view text, std::string_view source, link_description& d,
                      std::string& error) {
    if (!link_parse_description(text, d, error)) {
        error = std::string(source) + ": " + error;
        return false;
    }
    if (!d.names_printer_port()) return true;
    error = std::string(source) + ": \"" + std::string(text) +
            "\" names a printer port, not what one is (known: " + link_known_backends() + ")";
    return false;
}

// The devices of ppdev and i2c-dev there are, as descriptions of their kinds.
std::vector<std::string> devices_named(std::string_view pattern_folder, std::string_view stem,
                                       std::string_view described_as) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(pattern_folder), ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(stem) || name.size() == stem.size() ||
            name.find_first_not_of("0123456789", stem.size()) != std::string::npos)
            continue;
        found.push_back(std::string(described_as) + (described_as.empty() ? e.path().string() : name.substr(stem.size())));
    }
    std::sort(found.begin(), found.end());
    return found;
}
std::vector<std::string> ppdev_devices() { return devices_named("/dev", "parport", ""); }
std::vector<std::string> i2c_adapters() { return devices_named("/dev", "i2c-", "i2c:"); }

// The order is that of the usage errors' list; the kind of a device path comes last, as the
// parser tries it last.
constexpr link_backend backends[] = {
    {"sim", "sim:", "sim:PATH[,OPTION]...", "the simulated adapter and radio, its memory the image file PATH",
     sim_abilities, link_parse_sim, open_sim_link, nullptr, nullptr},
    {"i2c", "i2c:", "i2c:N, i2c:DEVICE", "a Linux I2C adapter (i2c:3 is /dev/i2c-3)", i2c_abilities, link_parse_i2c,
     open_i2c_link, nullptr, i2c_adapters},
    {"ch341", "ch341:", "ch341:[BUS-PORT][,speed=KHZ]",
     "a CH341A USB adapter: the one attached, or the one at that USB path (ch341:1-1,\n"
     "as sysfs names it); its bus at KHZ 20, 100 (the default), 400 or 750",
     ch341_abilities, link_parse_ch341, open_ch341_link, ch341_resolve, ch341_attached},
    {"none", "none", "none", "no port", {}, link_parse_nothing, open_none, nullptr, nullptr},
    {"ppdev", "", "a ppdev device path such as /dev/parport0", "a printer port through ppdev", ppdev_abilities,
     link_parse_path, open_ppdev_link, nullptr, ppdev_devices},
};

}  // namespace

const std::span<const link_backend> link_backends = backends;

std::unique_ptr<link_port> link_open(std::string_view text, std::string_view source, std::string& error) {
    link_description d;
    if (!read_description(text, source, d, error)) return nullptr;
    return d.backend->open(d, source, error);
}

bool link_resolve(std::string_view text, std::string_view source, std::string& resolved, std::string& error) {
    link_description d;
    if (!read_description(text, source, d, error)) return false;
    resolved = std::string(text);
    if (d.backend->resolve == nullptr || d.backend->resolve(text, d, resolved, error)) return true;
    error = std::string(source) + ": " + error;
    return false;
}

std::uint8_t link_port::read_data() {
    if (!abilities().lines) return 0xFF;
    data_register_ = get_data();
    record(link_trace_event::read_data, data_register_);
    return data_register_;
}

void link_port::write_data(std::uint8_t value) {
    if (!abilities().lines) return;
    record(link_trace_event::write_data, value);
    data_register_ = value;
    put_data(value);
}

std::uint8_t link_port::read_status() {
    if (!abilities().lines) return 0xFF;
    const std::uint8_t value = get_status();
    record(link_trace_event::read_status, value);
    return value;
}

bool link_port::read(std::uint16_t, std::uint8_t*, int) { return false; }
bool link_port::write(std::uint16_t, const std::uint8_t*, int) { return false; }
bool link_port::probe(std::uint16_t) { return false; }

void link_trace_enable(bool on) { trace_on = on; }
std::vector<link_trace_event>& link_trace() { return trace_events; }
