// Throughput of block_read and block_write on the simulated radio against the floor the
// 10 ms write cycle sets, and the port calls (register writes and reads) each byte costs.
//
//   bench_eeprom [RUNS]      (default 5; prints the median of the runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "bench/bench_app_common.h"
#include "bench/bench_eeprom_common.h"
#include "platform/link/link_test_hooks.h"
#include "platform/os/monotonic_test_hooks.h"
#include "tests/support/script_run.h"

namespace {

using bench_app::median;
using bench_app::seconds_of;

// Port calls per byte of one traced transfer.
template <typename F>
double port_calls_per_byte(int bytes, F transfer) {
    link_trace_enable(true);
    link_trace().clear();
    if (transfer() != 1) {
        std::fprintf(stderr, "a traced transfer failed\n");
        std::exit(1);
    }
    const double calls = static_cast<double>(link_trace().size()) / bytes;
    link_trace_enable(false);
    link_trace().clear();
    return calls;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = testing_support::make_temp_dir();
    bench_support::calibrate(dir);
    bench_support::attach_radio(dir + "/radio.bin", 2048);
    monotonic_use_virtual(false);  // real waits whatever the environment says

    constexpr int read_len = 256;
    constexpr int write_len = 32;
    std::vector<std::uint8_t> buf(read_len);
    std::vector<double> reads, writes;
    for (int r = 0; r < runs; ++r) {
        int ok = 1;
        reads.push_back(seconds_of([&] { ok &= axt::block_read(buf.data(), 0x300, read_len); }));
        std::vector<std::uint8_t> data(write_len);
        for (int i = 0; i < write_len; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + r);
        writes.push_back(seconds_of([&] { ok &= axt::block_write(data.data(), 0x730, write_len); }));
        if (!ok) {
            std::fprintf(stderr, "a transfer failed\n");
            return 1;
        }
    }
    const std::vector<std::uint8_t> data(write_len, 0x5A);
    const double per_written = port_calls_per_byte(
        write_len, [&] { return axt::block_write(data.data(), 0x730, write_len); });
    const double per_read =
        port_calls_per_byte(read_len, [&] { return axt::block_read(buf.data(), 0x300, read_len); });
    const double read_rate = read_len / median(reads);
    const double write_rate = write_len / median(writes);
    constexpr double write_floor = 100.0;  // bytes/s when every byte costs its 10 ms alone
    // one figure a line: name, tab, value, tab, unit
    std::printf("block_read of %d bytes, median of %d\t%.1f\tbytes/s\n", read_len, runs, read_rate);
    std::printf("block_write of %d bytes, median of %d\t%.1f\tbytes/s\n", write_len, runs, write_rate);
    std::printf("block_write floor (10 ms a byte)\t%.1f\tbytes/s\n", write_floor);
    std::printf("block_write share of its floor\t%.1f\t%%\n", 100.0 * write_rate / write_floor);
    std::printf("port calls per byte written and read back\t%.1f\tcalls\n", per_written);
    std::printf("port calls per byte read (%d in one transfer)\t%.1f\tcalls\n", read_len, per_read);
    return 0;
}
