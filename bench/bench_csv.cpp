// A CHIRP CSV file of a million bad lines through the real axt-cli: the import reports its
// first faults and a count of the rest, and its time and peak memory stay those of reading
// the file once. A file of the same size whose lines are all good is timed beside it.
//
//   bench_csv [RUNS]      (default 3; prints medians, and the largest peak memory)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int bad_lines = 1'000'000;

// Every line off the frequency steps; after the first 200, each repeats a location as well.
std::string bad_csv() {
    std::string text = "Location,Frequency\n";
    for (int i = 0; i < bad_lines; ++i) text += std::to_string(i % 200) + ",146.5211\n";
    return text;
}

// 200 good channels, then as many lines of a frequency of 0, which CHIRP leaves unused.
std::string good_csv() {
    std::string text = "Location,Frequency\n";
    for (int i = 0; i < 200; ++i) text += std::to_string(i) + ",146.520000\n";
    for (int i = 200; i < bad_lines; ++i) text += std::to_string(i % 200) + ",0.000000\n";
    return text;
}

struct run_figures {
    std::vector<double> seconds;
    long peak_kib = 0;
};

run_figures import_runs(const std::string& dir, const std::string& name, int runs,
                        int status, std::size_t err_lines) {
    run_figures f;
    for (int r = 0; r < runs; ++r) {
        const auto o = bench_app::run_command(dir, "axt-cli", {"import", name, "-o", "OUT.TXT"}, {});
        if (o.timed_out || o.status != status) bench_app::fail(name + ": unexpected end", &o);
        if (static_cast<std::size_t>(std::count(o.err.begin(), o.err.end(), '\n')) != err_lines)
            bench_app::fail(name + ": not the messages expected", &o);
        f.seconds.push_back(o.elapsed_ms / 1000);
        f.peak_kib = std::max(f.peak_kib, o.peak_rss_kib);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const testing_support::temp_dir scratch;
    const std::string& dir = scratch.path();
    const std::string bad = bad_csv();
    testing_support::write_file(dir + "/bad.csv", bad);
    testing_support::write_file(dir + "/good.csv", good_csv());

    // ten faults and the line that counts the rest
    const run_figures b = import_runs(dir, "bad.csv", runs, 3, 11);
    const run_figures g = import_runs(dir, "good.csv", runs, 0, 0);

    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("bad CSV file: size", static_cast<double>(bad.size()) / (1 << 20), "%.1f", "MiB");
    bench_app::figure("import, 1000000 bad lines" + of, bench_app::median(b.seconds), "%.3f", "s");
    bench_app::figure("import, 1000000 bad lines: peak memory", b.peak_kib / 1024.0, "%.1f", "MiB");
    bench_app::figure("import, 1000000 good lines" + of, bench_app::median(g.seconds), "%.3f", "s");
    bench_app::figure("import, 1000000 good lines: peak memory", g.peak_kib / 1024.0, "%.1f", "MiB");
    return 0;
}
