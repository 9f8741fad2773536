// Radio Write and Read of a 100-channel simulated radio through the real axt, timed from
// the screen the Radio menu shows when it takes the command's key to the main list's next
// key read. Write is held against its floor, the 816 bytes (information block and 100
// records of 8) written with their 10 ms write cycle each; Read has no such wait and is
// given as a rate over the same 816 bytes. Every Read saves what it got and is checked
// byte for byte against the table that Write put into the radio.
//
//   bench_app_radio [RUNS]      (default 3; prints medians)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = testing_support::make_temp_dir();
    const std::string table = bench_app::channel_file(100);
    testing_support::write_file(dir + "/T100.TXT", table);
    const std::string radio = dir + "/radio.bin";
    const std::map<std::string, std::string> env{{"AXT_LPT1", "sim:" + radio}};

    std::vector<double> writes, reads;
    for (int r = 0; r < runs; ++r) {
        testing_support::write_file(radio, testing_support::fresh_radio_image(2048));
        const auto o =
            bench_app::run_axt(dir, {{"T100.TXT"}, "A-r {dump} A-w {dump} A-x\n", env, 120});
        bench_app::expect(o, 0, 2, "Write of 100 channels");
        writes.push_back((o.dump_ms[1] - o.dump_ms[0]) / 1000);
    }
    for (int r = 0; r < runs; ++r) {
        std::remove((dir + "/UNTITLED").c_str());
        const auto o = bench_app::run_axt(dir, {{}, "A-r {dump} A-r {dump} F2 A-x\n", env, 120});
        bench_app::expect(o, 0, 2, "Read of 100 channels");
        if (testing_support::read_file(dir + "/UNTITLED") != table)
            bench_app::fail("the table read back differs from the table written", &o);
        reads.push_back((o.dump_ms[1] - o.dump_ms[0]) / 1000);
    }

    const double bytes = 16 + 100 * 8;
    const double floor = bytes * 0.010;
    const double write = bench_app::median(writes), read = bench_app::median(reads);
    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("Write 100 channels" + of, write, "%.2f", "s");
    bench_app::figure("Write floor: 816 byte writes of 10 ms", floor, "%.2f", "s");
    bench_app::figure("Write above its floor", 100 * (write - floor) / floor, "%.1f", "%");
    bench_app::figure("Write rate, 816 bytes", bytes / write, "%.1f", "bytes/s");
    bench_app::figure("Read 100 channels" + of, read, "%.3f", "s");
    bench_app::figure("Read rate, 816 bytes", bytes / read, "%.0f", "bytes/s");
    return 0;
}
