/*
 * Binds printer ports for the EEPROM tests and rebuilds bus activity from what the host wrote to
 * the port. The binding helpers go through use_port, which lets go of the current port before the
 * new binding is made. The decoders look only at data-register writes and start with both lines
 * released, so a trace should begin on an idle bus.
 */
#include "tests/support/eeprom_radio.h"

#include "axt/axt.h"
#include "axt/eeprom.h"

namespace testing_support {

namespace {
// The adapter's data-register bits: 1 pulls the line low.
constexpr std::uint8_t clock_pulled = 0x01;
constexpr std::uint8_t data_pulled = 0x02;
}  // namespace

void use_port(int n, const std::string& description) {
    axt::release_port();
    bind_printer_port(n, "AXT_LPT" + std::to_string(n), description);
}

// Ports count from 1 and parport devices from 0, so port 1 is /dev/parport0.
void use_own_port(int n) { use_port(n, "/dev/parport" + std::to_string(n - 1)); }

void use_simulated_radio(const std::string& path, const std::string& options) {
    use_port(1, "sim:" + path + (options.empty() ? "" : "," + options));
}

link_port* chosen_link() { return bios_lpt_link(axt::port); }

std::vector<bus_transaction> decode_bus(const std::vector<link_trace_event>& trace) {
    std::vector<bus_transaction> out;
    std::vector<int> bits;
    bool in_transaction = false;
    auto finish = [&](bool stopped) {
        if (!in_transaction) return;
        bus_transaction t;
        // Nine bits make a byte: eight data bits, highest first, then the acknowledge bit, which
        // is skipped. Bits 1,0,1,0,0,0,0,1 and an acknowledge give 0xA1. The clock rise that
        // prepares a stop or repeated start leaves one extra bit, and this bound drops it.
        for (std::size_t i = 0; i + 9 <= bits.size(); i += 9) {
            std::uint8_t b = 0;
            for (std::size_t k = 0; k < 8; ++k) b = static_cast<std::uint8_t>((b << 1) | bits[i + k]);
            t.bytes.push_back(b);
        }
        t.stopped = stopped;
        out.push_back(t);
        bits.clear();
        in_transaction = false;
    };
    int clock_high = 1, data_high = 1;  // both lines released
    for (const auto& e : trace) {
        if (e.kind != link_trace_event::write_data) continue;
        const int new_clock_high = (e.value & clock_pulled) ? 0 : 1;
        const int new_data_high = (e.value & data_pulled) ? 0 : 1;
        // The clock must be high before and after the write; data changing together with a clock
        // rise is an ordinary bit.
        if (clock_high && new_clock_high && data_high != new_data_high) {
            if (!new_data_high) {  // data falls while the clock is high: a start
                finish(false);
                in_transaction = true;
            } else {
                finish(true);
            }
        } else if (!clock_high && new_clock_high && in_transaction) {
            bits.push_back(new_data_high);
        }
        clock_high = new_clock_high;
        data_high = new_data_high;
    }
    // A trace that ends in mid-transaction still yields its entry, with stopped false.
    finish(false);
    return out;
}

std::size_t clock_pulses(const std::vector<link_trace_event>& trace) {
    std::size_t pulses = 0;
    bool clock_high = true;  // released
    for (const std::uint8_t value : data_writes(trace)) {
        const bool now_high = (value & clock_pulled) == 0;
        // Counts rises only: writes 0x01, 0x00, 0x02, 0x01, 0x00 give 2.
        if (now_high && !clock_high) ++pulses;
        clock_high = now_high;
    }
    return pulses;
}

std::vector<std::uint8_t> data_writes(const std::vector<link_trace_event>& trace) {
    std::vector<std::uint8_t> out;
    for (const auto& e : trace)
        if (e.kind == link_trace_event::write_data) out.push_back(e.value);
    return out;
}

std::vector<std::uint8_t> status_reads(const std::vector<link_trace_event>& trace) {
    std::vector<std::uint8_t> out;
    for (const auto& e : trace)
        if (e.kind == link_trace_event::read_status) out.push_back(e.value);
    return out;
}

}  // namespace testing_support
