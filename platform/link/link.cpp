// The table of back ends, and what every port object shares: the shadow of the data
// register and the line trace.
#include "platform/link/link.h"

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

constexpr link_abilities line_level{true, false, 0, 0};
// An I2C adapter at its best: a device's 256 bytes read at once, an SMBus block written.
constexpr link_abilities transfer_level{false, true, 256, 32};
// The CH341A: a device's 256 bytes read in one exchange, a whole page written and its write
// cycle waited out in the adapter's stream.
constexpr link_abilities stream_level{false, true, 256, 16, true};

// The description read, or the message that names its source and the bad part.
bool read_description(std::string_view text, std::string_view source, link_description& d,
                      std::string& error) {
    if (!link_parse_description(text, d, error)) {
        error = std::string(source) + ": " + error;
        return false;
    }
    if (d.kind != link_kind::printer_port) return true;
    error = std::string(source) + ": \"" + std::string(text) +
            "\" names a printer port, not what one is (known: " + std::string(link_known_backends) + ")";
    return false;
}

}  // namespace

const std::array<link_backend, 5> link_backends = {{
    {link_kind::simulator, "sim", line_level, open_sim_link},
    {link_kind::i2c, "i2c", transfer_level, open_i2c_link},
    {link_kind::ch341, "ch341", stream_level, open_ch341_link},
    {link_kind::ppdev, "ppdev", line_level, open_ppdev_link},
    {link_kind::none, "none", {}, open_none},
}};

const link_backend* link_backend_of(link_kind kind) {
    for (const link_backend& b : link_backends)
        if (b.kind == kind) return &b;
    return nullptr;
}

bool link_description_usable(std::string_view text, std::string_view source, std::string& error) {
    link_description d;
    return read_description(text, source, d, error);
}

std::unique_ptr<link_port> link_open(std::string_view text, std::string_view source, std::string& error) {
    link_description d;
    if (!read_description(text, source, d, error)) return nullptr;
    const link_backend* backend = link_backend_of(d.kind);
    return backend != nullptr ? backend->open(d, source, error) : nullptr;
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
