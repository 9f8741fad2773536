// Radio Write of 100 channels through a real Linux kernel's i2c-stub, against the same Write
// on the simulated radio. Debian's kernel boots in QEMU (TCG) as in the real-kernel test and
// runs axt-cli there; the simulated radio runs here, on the real clock. A command's own time
// is its whole run less that of `info`, which starts the program the same way and reads the
// information block. Also: the guest's boot to its first process and its whole run.
//
//   bench_kernel_i2c [RUNS]      (default 3; prints medians)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace {

const std::string guest_dir = AXT_SOURCE_DIR "/tests/kernel/guest";
const std::string kernel_dir = AXT_BUILD_DIR "/test-kernel";
const std::string program_dir = AXT_PROGRAM_DIR;
// The guest scripts' exit status where this machine cannot run the guest.
constexpr int cannot_run_here = 77;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each "@@time NAME NS" line of the guest's serial output, in seconds, by name.
std::map<std::string, std::vector<double>> guest_times(const std::string& serial) {
    auto times = bench_app::guest_values(serial, "time");
    for (auto& [name, seconds] : times)
        for (double& s : seconds) s /= 1e9;
    return times;
}

// One axt-cli command on the simulated radio in dir, in seconds.
double sim_command(const std::string& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir + "' && HOME='" + dir + "' XDG_STATE_HOME='" + dir + "' AXT_LPT2=none AXT_LPT3=none '" +
                                program_dir + "axt-cli' --port 'sim:" + dir + "/radio.bin' " + arguments +
                                " >/dev/null 2>&1";
    int status = 0;
    const double s = bench_app::seconds_of([&] { status = shell(command); });
    if (status != 0) bench_app::fail("axt-cli " + arguments + " on the simulated radio failed");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = testing_support::make_temp_dir();
    const std::string table = bench_app::channel_file(100);

    const int fetched = shell("sh " + guest_dir + "/fetch-kernel '" + kernel_dir + "'");
    if (fetched == cannot_run_here) {
        std::fprintf(stderr, "bench_kernel_i2c: skipped, this machine cannot run the guest\n");
        return 0;
    }
    if (fetched != 0) bench_app::fail("the test kernel could not be fetched");
    shell("mkdir -p '" + dir + "/files'");
    testing_support::write_file(dir + "/files/t.txt", table);
    testing_support::write_file(dir + "/files/runs", std::to_string(runs) + "\n");
    int booted = 0;
    const double whole = bench_app::seconds_of([&] {
        booted = shell("sh " + guest_dir + "/boot '" + kernel_dir + "' '" + program_dir + "' '" + dir + "' " +
                       AXT_SOURCE_DIR "/bench/kernel-guest");
    });
    const std::string serial = testing_support::read_file(dir + "/serial.log");
    if (booted == cannot_run_here) {
        std::fprintf(stderr, "bench_kernel_i2c: skipped, QEMU cannot start here\n");
        return 0;
    }
    if (booted != 0 || serial.find("@@error") != std::string::npos) {
        std::fprintf(stderr, "%s\n", serial.c_str());
        bench_app::fail("the benchmark guest did not finish");
    }
    auto guest = guest_times(serial);

    std::map<std::string, std::vector<double>> host;
    testing_support::write_file(dir + "/t.txt", table);
    testing_support::write_file(dir + "/radio.bin", testing_support::fresh_radio_image(2048));
    for (int r = 0; r < runs; ++r) {
        host["info"].push_back(sim_command(dir, "info"));
        host["write"].push_back(sim_command(dir, "write --no-backup t.txt"));
        host["write-fast"].push_back(sim_command(dir, "write --fast --no-backup t.txt"));
    }

    using bench_app::median;
    const auto own = [](std::map<std::string, std::vector<double>>& t, const char* name) {
        return median(t[name]) - median(t["info"]);
    };
    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("Guest boot to its first process", median(guest["boot"]), "%.2f", "s");
    bench_app::figure("Whole guest run, QEMU start to power-off", whole, "%.2f", "s");
    bench_app::figure("axt-cli start and info, i2c-stub" + of, median(guest["info"]), "%.2f", "s");
    bench_app::figure("Write 100 channels, i2c-stub" + of, own(guest, "write"), "%.2f", "s");
    bench_app::figure("Write 100 channels --fast, i2c-stub" + of, own(guest, "write-fast"), "%.2f", "s");
    // Below the start's own time: shown whole, start included.
    bench_app::figure("axt-cli start and read --fast, i2c-stub" + of, median(guest["read-fast"]), "%.2f", "s");
    bench_app::figure("axt-cli start and backup, i2c-stub" + of, median(guest["backup"]), "%.2f", "s");
    bench_app::figure("axt-cli start and info, simulated radio" + of, median(host["info"]), "%.2f", "s");
    bench_app::figure("Write 100 channels, simulated radio" + of, own(host, "write"), "%.2f", "s");
    bench_app::figure("Write 100 channels --fast, simulated radio" + of, own(host, "write-fast"), "%.2f", "s");
    bench_app::figure("Write, i2c-stub against simulated radio", own(guest, "write") / own(host, "write"), "%.2f",
                      "ratio");
    return 0;
}
