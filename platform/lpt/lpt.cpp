// The three printer ports, each on the back end its AXT_LPTn names.
#include "platform/lpt/lpt.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/lpt/lpt_description.h"
#include "platform/lpt/lpt_i2c.h"
#include "platform/lpt/lpt_ppdev.h"
#include "platform/lpt/lpt_sim.h"
#include "platform/lpt/lpt_test_hooks.h"

namespace {

struct lpt_port {
    ~lpt_port() { close(); }
    void close() {
        ppdev_close(ppdev);
        i2c_close(i2c);
        sim.reset();
        is_open = false;
        error.clear();
    }

    bool is_open = false;
    std::string error;  // why the last open failed
    ppdev_port ppdev;
    i2c_port i2c;  // open only while the port is an I2C adapter
    bool is_i2c() const { return i2c.fd.valid(); }
    std::optional<sim_radio> sim;
};

std::array<lpt_port, 3> ports;

bool trace_on = false;
std::vector<lpt_trace_event> trace_events;

lpt_port* port_of(int n) { return n >= 1 && n <= 3 ? &ports[static_cast<std::size_t>(n - 1)] : nullptr; }

void record(lpt_trace_event::kind_t kind, std::uint8_t value) {
    if (trace_on) trace_events.push_back({kind, value});
}

// What lpt_describe put in place of AXT_LPTn, with where it came from.
struct given_description {
    std::string source;
    std::string text;
};
std::array<given_description, 3> given;

// Port n's description and the name of its source; an empty AXT_LPTn counts as unset.
given_description description_of(int n) {
    const given_description& g = given[static_cast<std::size_t>(n - 1)];
    if (!g.source.empty()) return g;
    const std::string variable = "AXT_LPT" + std::to_string(n);
    const char* value = std::getenv(variable.c_str());
    const bool set = value != nullptr && *value != '\0';
    return {variable, set ? value : "/dev/parport" + std::to_string(n - 1)};
}

// The description read, or the message that names its source and the bad part.
bool read_description(int n, lpt_description& d, std::string& error) {
    const given_description g = description_of(n);
    if (!lpt_parse_description(g.text, d, error)) {
        error = g.source + ": " + error;
        return false;
    }
    if (d.kind != lpt_kind::printer_port) return true;
    error = g.source + ": \"" + g.text + "\" names a printer port, not what one is (known: " +
            std::string(lpt_known_backends) + ")";
    return false;
}

bool open_backend(lpt_port& p, int n) {
    lpt_description d;
    if (!read_description(n, d, p.error)) return false;
    switch (d.kind) {
    case lpt_kind::none:
        p.error = description_of(n).source + " is none: no such port";
        return false;
    case lpt_kind::simulator:
        p.sim.emplace();
        if (sim_open(*p.sim, d.path, d.sim, p.error)) return true;
        p.sim.reset();
        return false;
    case lpt_kind::i2c: return i2c_open(p.i2c, d.path, p.error);
    case lpt_kind::ppdev: return ppdev_open(p.ppdev, d.path, p.error);
    case lpt_kind::printer_port: break;
    }
    return false;
}

i2c_port* open_i2c_port(int n) {
    lpt_port* p = port_of(n);
    return p != nullptr && p->is_open && p->is_i2c() ? &p->i2c : nullptr;
}

}  // namespace

bool lpt_open(int n) {
    lpt_port* p = port_of(n);
    if (p == nullptr) return false;
    if (p->is_open) return true;
    p->close();
    p->is_open = open_backend(*p, n);
    return p->is_open;
}

bool lpt_is_open(int n) {
    const lpt_port* p = port_of(n);
    return p != nullptr && p->is_open;
}

std::string lpt_error(int n) {
    const lpt_port* p = port_of(n);
    if (p == nullptr) return "LPT" + std::to_string(n) + ": no such printer port";
    return p->error;
}

std::uint8_t lpt_read_data(int n) {
    const lpt_port* p = port_of(n);
    if (p == nullptr || !p->is_open || p->is_i2c()) return 0xFF;
    const std::uint8_t value = p->sim ? p->sim->data_register : ppdev_read_data(p->ppdev);
    record(lpt_trace_event::read_data, value);
    return value;
}

void lpt_write_data(int n, std::uint8_t value) {
    lpt_port* p = port_of(n);
    if (p == nullptr || !p->is_open || p->is_i2c()) return;
    record(lpt_trace_event::write_data, value);
    if (p->sim) sim_write_data(*p->sim, value);
    else ppdev_write_data(p->ppdev, value);
}

std::uint8_t lpt_read_status(int n) {
    const lpt_port* p = port_of(n);
    if (p == nullptr || !p->is_open || p->is_i2c()) return 0xFF;
    const std::uint8_t value = p->sim ? sim_read_status(*p->sim) : ppdev_read_status(p->ppdev);
    record(lpt_trace_event::read_status, value);
    return value;
}

void lpt_close_all() {
    for (auto& p : ports) p.close();
}

void lpt_describe(int n, std::string_view source, std::string_view description) {
    if (port_of(n) == nullptr) return;
    given[static_cast<std::size_t>(n - 1)] = {std::string(source), std::string(description)};
}

std::string lpt_port_name(int n) {
    if (port_of(n) != nullptr && !given[static_cast<std::size_t>(n - 1)].source.empty())
        return given[static_cast<std::size_t>(n - 1)].text;
    return "LPT" + std::to_string(n);
}

bool lpt_description_usable(int n, std::string& error) {
    if (port_of(n) == nullptr) {
        error = "LPT" + std::to_string(n) + ": no such printer port";
        return false;
    }
    lpt_description d;
    return read_description(n, d, error);
}

lpt_link lpt_link_of(int n) { return open_i2c_port(n) ? lpt_link::i2c : lpt_link::bus_lines; }

bool lpt_i2c_read(int n, std::uint16_t address, std::uint8_t* buf, int len) {
    i2c_port* p = open_i2c_port(n);
    return p != nullptr && i2c_read(*p, address, buf, len);
}

bool lpt_i2c_write(int n, std::uint16_t address, const std::uint8_t* buf, int len) {
    i2c_port* p = open_i2c_port(n);
    return p != nullptr && i2c_write(*p, address, buf, len);
}

bool lpt_i2c_probe(int n, std::uint16_t address) {
    i2c_port* p = open_i2c_port(n);
    return p != nullptr && i2c_probe(*p, address);
}

int lpt_i2c_read_limit(int n) {
    const i2c_port* p = open_i2c_port(n);
    return p != nullptr ? p->read_limit : 0;
}

bool lpt_i2c_block_writes(int n) {
    const i2c_port* p = open_i2c_port(n);
    return p != nullptr && p->block_writes;
}

void lpt_trace_enable(bool on) { trace_on = on; }

bool lpt_sim_change_at_start(int n, unsigned start, std::uint16_t address, std::uint8_t value) {
    lpt_port* p = port_of(n);
    if (p == nullptr || !p->is_open || !p->sim || address >= p->sim->memory.size()) return false;
    p->sim->scheduled.push_back({start, address, value});
    return true;
}

std::vector<lpt_trace_event>& lpt_trace() { return trace_events; }
