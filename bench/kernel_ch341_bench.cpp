// What axt-cli's transfers cost through a CH341A, and what they would take on a real adapter:
// the tests' CH341A gadget on a real Linux kernel's USB stack in QEMU (dummy_hcd), with the
// simulated radio's 24C16 behind it, counts for a fast Write of 100 channels with its backup,
// a Write with its backup, a fast Read and a backup (on a factory-fresh radio) the USB
// exchanges and bytes the kernel recorded (usbmon) and the bytes on the I2C bus and write
// cycles the chip saw. The guest's own times do not carry over (dummy_hcd answers much faster
// than a full-speed bus); the counts do. The time on a real adapter, by this model:
//   1 ms for each synchronous USB exchange (a command out and its reply in; a control
//   transfer alike), at full speed;
//   9 bit times for each byte on the I2C bus, at 100 or 400 kHz;
//   5 ms for each write cycle (a 24C16's longest), waited in the adapter's stream;
// polls of a write cycle that outlasted the wait depend on the guest's timing and are left out.
//
//   bench_kernel_ch341
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace {

const std::string guest_dir = AXT_SOURCE_DIR "/tests/kernel/guest";
const std::string kernel_dir = AXT_BUILD_DIR "/test-kernel";
const std::string program_dir = AXT_PROGRAM_DIR;
// The guest scripts' exit status where this machine cannot run the guest.
constexpr int cannot_run_here = 77;

constexpr double exchange_s = 1e-3;
constexpr double bits_a_byte = 9;
constexpr double write_cycle_s = 5e-3;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each "@@status NAME N" line of the guest's serial output, its last value by name.
std::map<std::string, long> guest_counts(const std::string& serial) {
    std::map<std::string, long> counts;
    for (const auto& [name, values] : bench_app::guest_values(serial, "status"))
        counts[name] = static_cast<long>(values.back());
    return counts;
}

struct costs {
    long exchanges, control, bytes_out, bytes_in, bus_bytes, write_cycles, waited_us;

    double seconds_at(double khz) const {
        const double cycles = std::max(static_cast<double>(write_cycles) * write_cycle_s, static_cast<double>(waited_us) / 1e6);
        return static_cast<double>(exchanges + control) * exchange_s +
               static_cast<double>(bus_bytes) * bits_a_byte / (khz * 1e3) + cycles;
    }
};

costs costs_of(std::map<std::string, long>& c, const std::string& run) {
    const auto of = [&](const char* what) {
        const auto it = c.find(run + "-" + what);
        if (it == c.end()) bench_app::fail("the guest did not count " + run + " " + what);
        return it->second;
    };
    const long polls = of("unanswered");
    return {of("exchanges") - polls, of("control"),    of("out-bytes"),    of("in-bytes"),
            of("wire_bytes") - polls, of("write_cycles"), of("delay_us")};
}

}  // namespace

int main() {
    const std::string dir = testing_support::make_temp_dir();
    const int fetched = shell("sh " + guest_dir + "/fetch-kernel '" + kernel_dir + "'");
    if (fetched == cannot_run_here) {
        std::fprintf(stderr, "bench_kernel_ch341: skipped, this machine cannot run the guest\n");
        return 0;
    }
    if (fetched != 0) bench_app::fail("the test kernel could not be fetched");
    const std::string files = dir + "/files";
    shell("mkdir -p '" + files + "'");
    testing_support::write_file(files + "/t.txt", bench_app::channel_file(100));
    testing_support::write_file(files + "/fresh.bin", testing_support::fresh_radio_image(2048));
    shell("cp '" AXT_BUILD_DIR "/tests/ch341_gadget' '" + files + "/ch341-gadget' && cp '" + guest_dir +
          "/ch341-rig' '" + files + "/'");
    const int booted = shell("sh " + guest_dir + "/boot '" + kernel_dir + "' '" + program_dir + "' '" + dir + "' " +
                             AXT_SOURCE_DIR "/bench/ch341-guest");
    const std::string serial = testing_support::read_file(dir + "/serial.log");
    shell("rm -rf '" + dir + "'");
    if (booted == cannot_run_here) {
        std::fprintf(stderr, "bench_kernel_ch341: skipped, QEMU cannot start here\n");
        return 0;
    }
    auto counts = guest_counts(serial);
    const std::pair<const char*, const char*> runs[] = {
        {"count-write-fast", "ch341 write --fast, backup"},
        {"count-write", "ch341 write, backup"},
        {"count-read-fast", "ch341 read --fast"},
        {"count-backup", "ch341 backup"},
    };
    for (const auto& [run, name] : runs)
        if (booted != 0 || serial.find("@@error") != std::string::npos || counts[run] != 0) {
            std::fprintf(stderr, "%s\n", serial.c_str());
            bench_app::fail("the benchmark guest did not finish");
        }
    for (const auto& [run, label] : runs) {
        const costs c = costs_of(counts, run);
        const std::string name = label;
        bench_app::figure(name + ": USB exchanges", static_cast<double>(c.exchanges), "%.0f", "");
        bench_app::figure(name + ": control transfers", static_cast<double>(c.control), "%.0f", "");
        bench_app::figure(name + ": USB bytes out", static_cast<double>(c.bytes_out), "%.0f", "B");
        bench_app::figure(name + ": USB bytes in", static_cast<double>(c.bytes_in), "%.0f", "B");
        bench_app::figure(name + ": bytes on the I2C bus", static_cast<double>(c.bus_bytes), "%.0f", "B");
        bench_app::figure(name + ": write cycles", static_cast<double>(c.write_cycles), "%.0f", "");
        bench_app::figure(name + ": at 100 kHz, estimated", c.seconds_at(100), "%.3f", "s");
        bench_app::figure(name + ": at 400 kHz, estimated", c.seconds_at(400), "%.3f", "s");
    }
    return 0;
}
