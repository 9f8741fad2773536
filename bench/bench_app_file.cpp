// Open and save of a full 200-channel table through the real axt. Open: the table named on
// the command line is read before the first screen, so it is the time from calibra's end
// (its report closed) to the first screen with the table, less that time without one, each
// the median of interleaved runs; calibra's own run, whose length varies, stays out.
// Save: F2, then Yes to the overwrite question, timed from the screen of the question to
// the main list's next key read; the saved file must come out byte for byte as it went in.
//
//   bench_app_file [RUNS]      (default 9; prints medians)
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
    const std::string table = bench_app::channel_file(200);
    const std::string path = dir + "/FULL.TXT";
    testing_support::write_file(dir + "/radio.bin", testing_support::fresh_radio_image(2048));
    const std::map<std::string, std::string> env{{"AXT_LPT1", "sim:" + dir + "/radio.bin"}};

    std::vector<double> bare, opened, saves;
    for (int r = 0; r < runs; ++r) {
        const auto b = bench_app::run_axt(dir, {{}, "{dump} A-x\n", env});
        bench_app::expect(b, 0, 1, "start without a table");
        if (b.report_ms < 0) bench_app::fail("calibra's report was never written", &b);
        bare.push_back(b.dump_ms[0] - b.report_ms);

        testing_support::write_file(path, table);
        const auto o =
            bench_app::run_axt(dir, {{"FULL.TXT"}, "{dump} F2 {dump} y {dump} A-x\n", env});
        bench_app::expect(o, 0, 3, "open and save of 200 channels");
        if (o.dumps[0].find("FULL.TXT") == std::string::npos ||
            o.dumps[0].find("000.0000") != std::string::npos)
            bench_app::fail("the table was not opened", &o);
        if (o.dumps[1].find("File Exists.  Overwrite?") == std::string::npos)
            bench_app::fail("F2 did not ask before overwriting", &o);
        if (testing_support::read_file(path) != table)
            bench_app::fail("the saved table differs from the table opened", &o);
        if (o.report_ms < 0) bench_app::fail("calibra's report was never written", &o);
        opened.push_back(o.dump_ms[0] - o.report_ms);
        saves.push_back(o.dump_ms[2] - o.dump_ms[1]);
    }

    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("open 200-channel table" + of,
                      bench_app::median(opened) - bench_app::median(bare), "%.2f", "ms");
    bench_app::figure("save 200-channel table" + of, bench_app::median(saves), "%.2f",
                      "ms");
    bench_app::figure("size of a 200-channel file", static_cast<double>(table.size()), "%.0f",
                      "bytes");
    return 0;
}
