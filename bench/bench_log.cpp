// axt-cli log and log --verify on large logs, each the whole program timed from outside: a log
// of two million lines, one with a plan of 60 KiB (kept, cut in the listing) and one with a
// plan of a megabyte (no line of the log, named). Peak memory stays that of one line
// whatever the log's size, and no row of the listing is wider than its columns' bound.
//
//   bench_log [RUNS]      (default 3; prints medians, and the largest peak memory)
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "axt/worklog.h"
#include "bench/bench_app_common.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int many_lines = 2'000'000;
// The listing's columns, two blanks apart: the widest a row can be.
constexpr std::size_t row_bound = 25 + 7 + 7 + 40 + 7 + 8 + 16 + 64 + 64 + 120 + 9 * 2;

axt::log_entry entry_number(int i) {
    axt::log_entry e;
    e.program = i % 3 ? "axt-cli" : "axt";
    e.command = i % 5 ? "write" : "verify";
    e.port = i % 3 ? "sim:/srv/bench/radio-" + std::to_string(i % 4) + ".bin" : "LPT1";
    e.plan = "/home/club/plans/repeaters-" + std::to_string(i % 50) + ".txt";
    e.fingerprint = "1bdba825848ee4e0";
    e.result = i % 7 ? "ok" : "failed";
    e.channels = i % 7 ? 20 : 0;
    if (e.command == "write") e.backup = "/home/club/.local/share/axt/backups/20260301-140509.bin";
    if (e.result == "failed") e.failure = "Write Operation Failed; Channel 7";
    return e;
}

// A log of `count` chained lines and its head, the line at `odd_at` with a plan of
// `odd_field` bytes.
void write_log(const std::string& path, int count, int odd_at = -1, std::size_t odd_field = 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string link(axt::first_link);
    for (int i = 0; i < count; ++i) {
        axt::log_entry e = entry_number(i);
        std::string line;
        if (i == odd_at) {
            // A plan's path as long as the field: written as an older build without the bound
            // would have, in a column that once set the width of every row.
            e.plan = "/" + std::string(odd_field - 1, 'p');
            line = "2026-03-01T14:05:09+01:00\t" + e.program + "\t" + e.command + "\t" + e.port +
                   "\t" + e.plan + "\t" + e.fingerprint + "\tfailed\t0\t\t\t" + link;
        } else {
            line = axt::log_line_text("2026-03-01T14:05:09+01:00", e, link);
        }
        link = axt::link_of(line);
        out << line << '\n';
    }
    std::ofstream head(axt::log_head_path(path), std::ios::binary | std::ios::trunc);
    head << axt::log_head_text({static_cast<std::size_t>(count), link});
    if (!out.flush() || !head.flush()) bench_app::fail("cannot write " + path);
}

struct run_figures {
    std::vector<double> seconds;
    long peak_kib = 0;
    std::size_t widest = 0;  // characters of the widest row printed
    double output_mib = 0;
};

std::size_t characters_of(const std::string& row) {
    return static_cast<std::size_t>(std::count_if(row.begin(), row.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

run_figures runs_of(const std::string& dir, const std::vector<std::string>& args, int runs,
                    int status, const std::string& what) {
    run_figures f;
    for (int r = 0; r < runs; ++r) {
        const auto o = bench_app::run_command(dir, "axt-cli", args, {}, 600);
        if (o.timed_out || o.status != status) bench_app::fail(what + ": unexpected end", &o);
        f.seconds.push_back(o.elapsed_ms / 1000);
        f.peak_kib = std::max(f.peak_kib, o.peak_rss_kib);
    }
    std::ifstream out(dir + "/stdout", std::ios::binary);
    for (std::string row; std::getline(out, row);) f.widest = std::max(f.widest, characters_of(row));
    f.output_mib = static_cast<double>(std::filesystem::file_size(dir + "/stdout")) / (1 << 20);
    return f;
}

void report(const std::string& what, const run_figures& f, int runs, bool listing) {
    bench_app::figure(what + ", median of " + std::to_string(runs), bench_app::median(f.seconds), "%.3f", "s");
    bench_app::figure(what + ": peak memory", f.peak_kib / 1024.0, "%.1f", "MiB");
    if (!listing) return;
    bench_app::figure(what + ": widest row", static_cast<double>(f.widest), "%.0f",
                      "characters (bound " + std::to_string(row_bound) + ")");
    bench_app::figure(what + ": output", f.output_mib, "%.1f", "MiB");
    if (f.widest > row_bound) bench_app::fail(what + ": a row wider than the columns' bound");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const testing_support::temp_dir scratch;
    const std::string& dir = scratch.path();
    const std::string folder = dir + "/.xdg/state/axt";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const std::string log = folder + "/log";

    write_log(log, many_lines);
    bench_app::figure("log of 2000000 lines: size",
                      static_cast<double>(std::filesystem::file_size(log)) / (1 << 20), "%.1f", "MiB");
    report("log, 2000000 lines", runs_of(dir, {"log"}, runs, 0, "log"), runs, true);
    report("log --verify, 2000000 lines", runs_of(dir, {"log", "--verify"}, runs, 0, "log --verify"), runs, false);

    write_log(log, 1000, 500, 60 * 1024);
    report("log, a plan of 60 KiB", runs_of(dir, {"log"}, runs, 0, "log"), runs, true);
    write_log(log, 1000, 500, 1 << 20);
    report("log, a plan of 1 MiB", runs_of(dir, {"log"}, runs, 3, "log"), runs, true);
    return 0;
}
