// Throughput of block_read and block_write on the simulated radio, with the bus wait that
// this machine's calibration gives, against the floor the 10 ms write cycle sets.
//
//   bench_eeprom [RUNS]      (default 5; prints the median of the runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "bench/bench_app_common.h"
#include "bench/bench_eeprom_common.h"

namespace {

using bench_app::median;
using bench_app::seconds_of;

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = bench_support::scratch_dir();
    bench_support::calibrate(dir);
    bench_support::attach_radio(dir + "/radio.bin", 2048);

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
    const double read_rate = read_len / median(reads);
    const double write_rate = write_len / median(writes);
    constexpr double write_floor = 100.0;  // bytes/s when every byte costs its 10 ms alone
    // one figure a line: name, tab, value, tab, unit
    std::printf("delay_time\t%u\tpasses per wait\n", axt::delay_time);
    std::printf("block_read of %d bytes, median of %d\t%.1f\tbytes/s\n", read_len, runs, read_rate);
    std::printf("block_write of %d bytes, median of %d\t%.1f\tbytes/s\n", write_len, runs, write_rate);
    std::printf("block_write floor (10 ms a byte)\t%.1f\tbytes/s\n", write_floor);
    std::printf("block_write share of its floor\t%.1f\t%%\n", 100.0 * write_rate / write_floor);
    return 0;
}
