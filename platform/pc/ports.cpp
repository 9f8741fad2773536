// The PC's three printer ports: what each is bound to, and the BIOS table of their base
// addresses.
#include "platform/pc/pc.h"

#include <array>
#include <cstdlib>

#include "platform/link/link.h"
#include "platform/os/monotonic.h"

namespace {

// Keeps one binding for each printer port, numbered 1 to 3, and opens its link only when the
// port's base address is asked for. bios_lpt_base opens the link and gives the address;
// bios_lpt_link then turns that address back into the open link, so it finds nothing until the
// first has succeeded. Rebinding or releasing a port closes its link, while the description stays
// for the next open.
constexpr std::array<std::uint16_t, 3> lpt_bases = {0x378, 0x278, 0x3BC};

struct printer_port_binding {
    std::string source;       // where the description came from
    std::string description;  // what the port is
    std::string name;         // for messages; empty: LPTn
    std::unique_ptr<link_port> link;  // open while a radio command uses it
    std::string error;        // why the last open failed
};

std::string variable_of(int n) { return "AXT_LPT" + std::to_string(n); }
// Devices count from 0 and ports from 1: port 1 is /dev/parport0.
std::string own_device_of(int n) { return "/dev/parport" + std::to_string(n - 1); }

std::array<printer_port_binding, 3> bindings = {{
    {variable_of(1), own_device_of(1), {}, nullptr, {}},
    {variable_of(2), own_device_of(2), {}, nullptr, {}},
    {variable_of(3), own_device_of(3), {}, nullptr, {}},
}};

// Null for a number outside 1 to 3, so callers test the result before use; 3 gives bindings[2].
printer_port_binding* binding_of(int n) {
    return n >= 1 && n <= 3 ? &bindings[static_cast<std::size_t>(n - 1)] : nullptr;
}

}  // namespace

void bind_printer_port(int n, std::string_view source, std::string_view description, std::string_view name) {
    printer_port_binding* b = binding_of(n);
    if (b == nullptr) return;
    // A link kept here would go on serving the old description, since bios_lpt_base opens one only
    // when none is held.
    b->link.reset();
    b->error.clear();
    b->source = source;
    b->description = description;
    b->name = name;
}

// Changes only a description that parses, names the "sim" backend and isn't already marked
// existing. The link is dropped so that the next open reads the longer description.
void printer_port_missing_image_is_no_radio(int n) {
    printer_port_binding* b = binding_of(n);
    link_description d;
    std::string error;
    if (b == nullptr || !link_parse_description(b->description, d, error) || d.backend == nullptr ||
        d.backend->name != "sim" || d.sim.existing)
        return;
    b->link.reset();
    b->description += ",existing";
}

void bind_printer_ports_from_environment() {
    for (int n = 1; n <= 3; ++n) {
        const char* value = std::getenv(variable_of(n).c_str());
        // A variable set to nothing counts as unset, and the port falls back to its own device.
        const bool set = value != nullptr && *value != '\0';
        bind_printer_port(n, variable_of(n), set ? value : own_device_of(n));
    }
}

std::uint16_t bios_lpt_base(int n) {
    printer_port_binding* b = binding_of(n);
    if (b == nullptr) return 0;
    // A failed open leaves the link null, so the next call tries again.
    if (!b->link) b->link = link_open(b->description, b->source, b->error);
    return b->link ? lpt_bases[static_cast<std::size_t>(n - 1)] : 0;
}

// The binding keeps ownership: the pointer is good only until the port is rebound or released. For
// example, 0x278 is entry 1, so it yields the link of port 2.
link_port* bios_lpt_link(std::uint16_t base) {
    for (std::size_t i = 0; i < lpt_bases.size(); ++i)
        if (base != 0 && base == lpt_bases[i]) return bindings[i].link.get();
    return nullptr;
}

void release_printer_ports() {
    for (auto& b : bindings) b.link.reset();
}

std::string lpt_name(int n) {
    const printer_port_binding* b = binding_of(n);
    if (b != nullptr && !b->name.empty()) return b->name;
    return "LPT" + std::to_string(n);
}

std::string lpt_title(int n) {
    const printer_port_binding* b = binding_of(n);
    if (b != nullptr && !b->name.empty()) return "Port " + b->name;
    return "Printer Port LPT" + std::to_string(n);
}

std::string lpt_description(int n) {
    const printer_port_binding* b = binding_of(n);
    return b == nullptr ? std::string() : b->description;
}

std::string lpt_missing_reason(int n) {
    const printer_port_binding* b = binding_of(n);
    if (b == nullptr) return "LPT" + std::to_string(n) + ": no such printer port";
    // Asking for the base may open the link and leave it open; it comes first because a failed
    // open is what fills in the error. Empty means the port is there.
    return bios_lpt_base(n) != 0 ? std::string() : b->error;
}

bool lpt_resolve(int n, std::string& resolved, std::string& error) {
    const printer_port_binding* b = binding_of(n);
    if (b == nullptr) {
        error = "LPT" + std::to_string(n) + ": no such printer port";
        return false;
    }
    // Works from the description alone, leaving the binding's link as it was.
    return link_resolve(b->description, b->source, resolved, error);
}

bool lpt_description_usable(int n, std::string& error) {
    std::string resolved;
    return lpt_resolve(n, resolved, error);
}

void dos_delay_ms(unsigned ms) { monotonic_sleep_us(ms * 1000u); }
void dos_delay_us(unsigned us) { monotonic_sleep_us(us); }
std::uint64_t dos_now_us() { return monotonic_now_us(); }
