// Peak memory of the real axt: the largest resident set (wait4's ru_maxrss) over a start
// that leaves at once, and over a session that goes through the program's larger parts
// with a full 200-channel table: help, the channel edit panel, Radio Information, a Read
// of a 100-channel simulated radio and a save. The figure covers calibra too, which axt
// runs and waits for, so calibra alone is given beside it.
//
//   bench_app_memory [RUNS]      (default 3; prints the largest)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace {

const char* const tour_keys =
    "F1 {dump} Esc\n"                // help
    "Enter {dump} Esc\n"             // the edit panel of channel 000
    "A-r A-i {dump} Enter\n"         // Radio, Information
    "A-r A-r\n"                      // Radio, Read: a fresh radio, every channel blank
    "F2 {dump} y\n"                  // save over the table opened
    "A-h A-t {dump} Esc\n"           // Help, Table of Contents
    "A-x\n";

void check_tour(const bench_app::outcome& o) {
    bench_app::expect(o, 0, 5, "the session");
    const char* const shown[] = {"Table of Contents", "Channel Number: 000",
                                 "This radio has 100 channels.", "File Exists.  Overwrite?",
                                 "Table of Contents"};
    for (std::size_t i = 0; i < std::size(shown); ++i)
        if (o.dumps[i].find(shown[i]) == std::string::npos)
            bench_app::fail(std::string("the session did not show ") + shown[i], &o);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dir = testing_support::make_temp_dir();
    const std::string radio = dir + "/radio.bin";
    const std::map<std::string, std::string> env{{"AXT_LPT1", "sim:" + radio}};

    long start = 0, tour = 0, calibra = 0;
    for (int r = 0; r < runs; ++r) {
        testing_support::write_file(radio, testing_support::fresh_radio_image(2048));
        const auto s = bench_app::run_axt(dir, {{}, "{dump} A-x\n", env});
        bench_app::expect(s, 0, 1, "start and leave");
        start = std::max(start, s.peak_rss_kib);

        testing_support::write_file(dir + "/FULL.TXT", bench_app::channel_file(200));
        const auto t = bench_app::run_axt(dir, {{"FULL.TXT"}, tour_keys, env});
        check_tour(t);
        if (testing_support::read_file(dir + "/FULL.TXT") != bench_app::channel_file(0))
            bench_app::fail("the blank table read from the radio was not saved", &t);
        tour = std::max(tour, t.peak_rss_kib);

        const auto c = bench_app::run_program_to_file(dir, "calibra", "clock.dat");
        if (c.status != 0) bench_app::fail("calibra failed", &c);
        calibra = std::max(calibra, c.peak_rss_kib);
    }

    const std::string of = ", largest of " + std::to_string(runs);
    bench_app::figure("peak RSS, start and leave" + of, static_cast<double>(start), "%.0f", "KiB");
    bench_app::figure("peak RSS, 200-channel session" + of, static_cast<double>(tour), "%.0f",
                      "KiB");
    bench_app::figure("peak RSS, calibra alone" + of, static_cast<double>(calibra), "%.0f", "KiB");
    return 0;
}
