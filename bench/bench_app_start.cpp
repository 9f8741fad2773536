// Start of the real axt to its first screen: from the fork to the first screen dump of a
// key script that dumps and leaves. Every start runs calibra first: the part after calibra
// has ended (its report closed) is given apart, and calibra run alone with its report in a
// file is timed beside it.
//
//   bench_app_start [RUNS]      (default 9; prints medians)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string dir = testing_support::make_temp_dir();
    testing_support::write_file(dir + "/radio.bin", testing_support::fresh_radio_image(2048));
    const bench_app::session start{{}, "{dump} A-x\n", {{"AXT_LPT1", "sim:" + dir + "/radio.bin"}}};

    std::vector<double> first_screen, after_calibra, calibra;
    for (int r = 0; r < runs; ++r) {
        const auto o = bench_app::run_axt(dir, start);
        bench_app::expect(o, 0, 1, "start and leave");
        if (o.dumps[0].find("UNTITLED") == std::string::npos)
            bench_app::fail("the first screen is not the main screen", &o);
        if (o.report_ms < 0) bench_app::fail("calibra's report was never written", &o);
        first_screen.push_back(o.dump_ms[0]);
        after_calibra.push_back(o.dump_ms[0] - o.report_ms);

        const auto c = bench_app::run_program_to_file(dir, "calibra", "clock.dat");
        if (c.status != 0 || testing_support::read_file(dir + "/clock.dat").empty())
            bench_app::fail("calibra gave no report", &c);
        calibra.push_back(c.elapsed_ms);
    }

    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("start to first screen" + of, bench_app::median(first_screen), "%.1f", "ms");
    bench_app::figure("start to first screen, fastest of " + std::to_string(runs),
                      *std::min_element(first_screen.begin(), first_screen.end()), "%.1f", "ms");
    bench_app::figure("  after calibra's end" + of, bench_app::median(after_calibra), "%.2f",
                      "ms");
    bench_app::figure("calibra alone" + of, bench_app::median(calibra), "%.1f", "ms");
    return 0;
}
