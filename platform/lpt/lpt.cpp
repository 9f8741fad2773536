// The three printer ports, each on the back end its AXT_LPTn names.
#include "platform/lpt/lpt.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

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

bool open_backend(lpt_port& p, int n) {
    const std::string variable = "AXT_LPT" + std::to_string(n);
    const char* value = std::getenv(variable.c_str());
    const std::string spec = value ? value : "/dev/parport" + std::to_string(n - 1);
    constexpr std::string_view sim_prefix = "sim:";
    constexpr std::string_view i2c_prefix = "i2c:";
    if (spec == "none") {
        p.error = variable + " is none: no such port";
        return false;
    }
    if (spec.starts_with(sim_prefix)) {
        p.sim.emplace();
        if (sim_open(*p.sim, std::string_view(spec).substr(sim_prefix.size()), p.error)) return true;
        p.sim.reset();
        return false;
    }
    if (spec.starts_with(i2c_prefix)) {
        return i2c_open(p.i2c, i2c_device_path(spec.substr(i2c_prefix.size())), p.error);
    }
    return ppdev_open(p.ppdev, spec, p.error);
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

bool lpt_i2c_pieces(int n) {
    const i2c_port* p = open_i2c_port(n);
    return p != nullptr && p->block_reads && p->block_writes;
}

void lpt_trace_enable(bool on) { trace_on = on; }

bool lpt_sim_change_at_start(int n, unsigned start, std::uint16_t address, std::uint8_t value) {
    lpt_port* p = port_of(n);
    if (p == nullptr || !p->is_open || !p->sim || address >= p->sim->memory.size()) return false;
    p->sim->scheduled.push_back({start, address, value});
    return true;
}

std::vector<lpt_trace_event>& lpt_trace() { return trace_events; }
