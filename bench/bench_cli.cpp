// axt-cli's transfers of a 100-channel simulated radio, each the whole real program from
// start to end (calibra's run, the backup before a write, the port opened and closed),
// on the real clock. Write is held against the floor of the normal Write's fixed waits,
// the 816 bytes (information block and 100 records of 8) of 10 ms each; --fast and
// --changed-only against the plain write. Every write is checked with verify and every
// read against the table, neither timed.
//
//   bench_cli [RUNS]      (default 3; prints medians)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace {

struct bench_radio {
    std::string dir = testing_support::make_temp_dir();
    std::string radio = dir + "/radio.bin";
    std::map<std::string, std::string> env{{"AXT_LPT1", "sim:" + radio}};

    double run(const std::vector<std::string>& args, const std::string& what) const {
        const auto o = bench_app::run_command(dir, "axt-cli", args, env);
        if (o.timed_out || o.status != 0) bench_app::fail(what + " did not succeed", &o);
        return o.elapsed_ms / 1000;
    }
    void verify(const std::string& file, const std::string& what) const {
        const auto o = bench_app::run_command(dir, "axt-cli", {"verify", file}, env);
        if (o.status != 0) bench_app::fail(what + ": the radio does not hold " + file, &o);
    }
};

// The table with the kHz of channels 10, 50 and 90 changed to other steps of the band.
std::string three_changed(std::string table) {
    for (const char* number : {"  010   ", "  050   ", "  090   "}) {
        const std::size_t row = table.find(std::string("\r\n") + number);
        if (row == std::string::npos) bench_app::fail("no row " + std::string(number));
        const std::size_t khz = row + 2 + 14;  // "  NNN   | MMM." then the four digits
        table.replace(khz, 4, table.compare(khz, 4, "5000") == 0 ? "2500" : "5000");
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench_radio b;
    const std::string table = bench_app::channel_file(100);
    testing_support::write_file(b.dir + "/T100.TXT", table);
    testing_support::write_file(b.dir + "/T3.TXT", three_changed(table));

    struct write_form {
        const char* name;
        std::vector<std::string> options;
        bool from_written;  // the radio holds T100 already and T3 is written
    };
    const std::vector<write_form> forms = {
        {"write", {}, false},
        {"write --no-backup", {"--no-backup"}, false},
        {"write --fast", {"--fast"}, false},
        {"write --fast --no-backup", {"--fast", "--no-backup"}, false},
        {"write --changed-only, 3 changed", {"--changed-only"}, true},
        {"write --changed-only --fast, 3 changed", {"--changed-only", "--fast"}, true},
    };
    std::map<std::string, double> seconds;
    for (const write_form& f : forms) {
        std::vector<double> times;
        const std::string file = f.from_written ? "T3.TXT" : "T100.TXT";
        for (int r = 0; r < runs; ++r) {
            testing_support::write_file(b.radio, testing_support::fresh_radio_image(2048));
            if (f.from_written) b.run({"write", "T100.TXT", "--fast", "--no-backup"}, "preparing");
            std::vector<std::string> args = {"write", file};
            args.insert(args.end(), f.options.begin(), f.options.end());
            times.push_back(b.run(args, f.name));
            b.verify(file, f.name);
        }
        seconds[f.name] = bench_app::median(times);
    }
    testing_support::write_file(b.radio, testing_support::fresh_radio_image(2048));
    b.run({"write", "T100.TXT", "--fast", "--no-backup"}, "preparing the reads");
    for (const char* form : {"read", "read --fast", "backup"}) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            const bool backup = std::string(form) == "backup";
            std::vector<std::string> args = {backup ? "backup" : "read", "-o", "OUT"};
            if (std::string(form).ends_with("--fast")) args.push_back("--fast");
            std::remove((b.dir + "/OUT").c_str());
            times.push_back(b.run(args, form));
            const std::string got = testing_support::read_file(b.dir + "/OUT");
            if (backup ? got != testing_support::read_file(b.radio) : got != table)
                bench_app::fail(std::string(form) + ": what came back differs");
        }
        seconds[form] = bench_app::median(times);
    }
    const double floor = (16 + 100 * 8) * 0.010;
    bench_app::figure("program start alone: info", b.run({"info"}, "info"), "%.3f", "s");

    const std::string of = ", median of " + std::to_string(runs);
    bench_app::figure("floor of the fixed waits: 816 x 10 ms", floor, "%.2f", "s");
    for (const auto& [name, s] : seconds)
        bench_app::figure(name + of, s, s < 1 ? "%.3f" : "%.2f", "s");
    const double plain = seconds["write"];
    bench_app::figure("write / floor", plain / floor, "%.3f", "");
    bench_app::figure("write --fast / write", seconds["write --fast"] / plain, "%.3f", "");
    bench_app::figure("write --changed-only, 3 changed / write",
                      seconds["write --changed-only, 3 changed"] / plain, "%.3f", "");
    bench_app::figure("backup before a write: write - write --no-backup",
                      plain - seconds["write --no-backup"], "%.3f", "s");
    bench_app::figure("read --fast / read", seconds["read --fast"] / seconds["read"], "%.3f", "");
    return 0;
}
