// The BIOS table of printer-port base addresses and byte I/O routed to the port back ends.
#include "platform/pc/pc.h"

#include <array>

#include "platform/lpt/lpt.h"
#include "platform/os/monotonic.h"

namespace {

constexpr std::array<std::uint16_t, 3> lpt_bases = {0x378, 0x278, 0x3BC};
constexpr std::uint16_t status_offset = 1;

enum class lpt_register { none, data, status };

struct port_address {
    int n = 0;
    lpt_register reg = lpt_register::none;
};

// Only a port the table lists (one that opened) answers at its addresses.
port_address decode(std::uint16_t address) {
    for (std::size_t i = 0; i < lpt_bases.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (!lpt_is_open(n)) continue;
        if (address == lpt_bases[i]) return {n, lpt_register::data};
        if (address == lpt_bases[i] + status_offset) return {n, lpt_register::status};
    }
    return {};
}

}  // namespace

std::uint16_t bios_lpt_base(int n) {
    if (n < 1 || n > 3) return 0;
    return lpt_open(n) ? lpt_bases[static_cast<std::size_t>(n - 1)] : 0;
}

std::uint8_t inportb(std::uint16_t address) {
    const port_address a = decode(address);
    switch (a.reg) {
    case lpt_register::data: return lpt_read_data(a.n);
    case lpt_register::status: return lpt_read_status(a.n);
    case lpt_register::none: break;
    }
    return 0xFF;  // an empty I/O address floats high
}

void outportb(std::uint16_t address, std::uint8_t value) {
    const port_address a = decode(address);
    if (a.reg == lpt_register::data) lpt_write_data(a.n, value);
}

std::string lpt_name(int n) { return lpt_port_name(n); }

std::string lpt_missing_reason(int n) { return bios_lpt_base(n) != 0 ? std::string() : lpt_error(n); }

void dos_delay_ms(unsigned ms) { monotonic_sleep_us(ms * 1000u); }
void dos_delay_us(unsigned us) { monotonic_sleep_us(us); }
std::uint64_t dos_now_us() { return monotonic_now_us(); }
