// Whole Read and Write commands of a 100-channel simulated radio, with the bus waits and
// real time: Write against its floor of 816 byte writes of 10 ms, Read against the time its
// clock pulses take on a standard-mode bus (10 us each, counted in a traced Read).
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
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/backup.h"
#include "bench/bench_app_common.h"
#include "bench/bench_eeprom_common.h"
#include "platform/os/monotonic_test_hooks.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/script_run.h"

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

// The clock pulses of one whole Read, from its line trace; untimed.
std::size_t clock_pulses_of_a_read() {
    fill_table();
    axt::write_all();
    link_trace_enable(true);
    link_trace().clear();
    axt::is_saved = 1;
    axt::read_all();
    const std::size_t pulses = testing_support::clock_pulses(link_trace());
    link_trace_enable(false);
    link_trace().clear();
    return pulses;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = testing_support::make_temp_dir();
    bench_support::calibrate(dir);
    bench_support::attach_radio(dir + "/radio.bin", 2048);
    bench_support::start_screen(dir);
    // The backups and the log lines a Write leaves stay in the scratch folder.
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    monotonic_use_virtual(false);  // real waits whatever the environment says
    const double read_floor = 10e-6 * static_cast<double>(clock_pulses_of_a_read());

    std::vector<double> writes, reads, backups;
    for (int r = 0; r < runs; ++r) {
        // Write begins with this read of the whole memory, its backup.
        axt::set_port();
        axt::radio_memory memory;
        backups.push_back(seconds_of([&] { memory = axt::read_radio_memory(); }));
        if (!memory.whole()) {
            std::fprintf(stderr, "the radio's memory could not be read\n");
            return 1;
        }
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
    const double write = median(writes), read = median(reads), backup = median(backups);
    // one figure a line: name, tab, value, tab, unit
    std::printf("Read of 100 channels, median of %d\t%.3f\ts\n", runs, read);
    std::printf("Read floor (its clock pulses at 100 kHz)\t%.3f\ts\n", read_floor);
    std::printf("Read over its floor\t%.2f\tx\n", read / read_floor);
    std::printf("Write of 100 channels, median of %d\t%.2f\ts\n", runs, write);
    std::printf("Write floor (816 writes of 10 ms)\t%.2f\ts\n", floor);
    std::printf("Write over its floor\t%.3f\tx\n", write / floor);
    std::printf("  of it, the backup's read of all 2048 bytes\t%.2f\ts\n", backup);
    std::printf("  Write without that read over its floor\t%.3f\tx\n", (write - backup) / floor);
    return 0;
}
