// Whole Read and Write commands of a 100-channel simulated radio, with this machine's bus
// wait and real time; Write against its floor of 816 byte writes of 10 ms.
//
//   bench_radio [RUNS]      (default 3; prints the median of the runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "bench/bench_app_common.h"
#include "bench/bench_eeprom_common.h"

namespace {

using bench_app::median;
using bench_app::seconds_of;

void fill_table() {
    axt::new_channel_list();
    for (int n = 0; n < 100; ++n) {
        char row[64];
        std::snprintf(row, sizeof row, "  %3.3d   \xB3 146.5200  \xB3 +00.6000 \xB3 Tone  \xB3 100.0", n);
        std::memcpy(axt::channel_list[static_cast<std::size_t>(n)].data(), row, axt::row_length + 1);
    }
    axt::is_saved = 1;
}

bool table_is_full() {
    for (int n = 0; n < 100; ++n)
        if (axt::channel_list[static_cast<std::size_t>(n)][10] == ' ') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = bench_support::scratch_dir();
    bench_support::calibrate(dir);
    bench_support::attach_radio(dir + "/radio.bin", 2048);
    bench_support::start_screen(dir);

    std::vector<double> writes, reads;
    for (int r = 0; r < runs; ++r) {
        fill_table();
        writes.push_back(seconds_of([] { axt::write_all(); }));
        axt::is_saved = 1;
        reads.push_back(seconds_of([] { axt::read_all(); }));
        if (!table_is_full() || axt::max_channel != 100) {
            std::fprintf(stderr, "the radio did not take the table\n");
            return 1;
        }
    }
    const double floor = 816 * 0.010;
    // one figure a line: name, tab, value, tab, unit
    std::printf("delay_time\t%u\tpasses per wait\n", axt::delay_time);
    std::printf("Read of 100 channels, median of %d\t%.2f\ts\n", runs, median(reads));
    std::printf("Write of 100 channels, median of %d\t%.2f\ts\n", runs, median(writes));
    std::printf("Write floor (816 writes of 10 ms)\t%.2f\ts\n", floor);
    std::printf("Write above its floor\t%.0f\t%%\n", 100.0 * (median(writes) - floor) / floor);
    return 0;
}
