// axt-cli sheet of a 200-channel plan, each run the whole real program (fonts found, the
// table and the band chart laid out and drawn, the file saved), timed from outside; the goal
// for the PDF is under half a second. Each output is checked for its format's signature, not
// timed.
//
//   bench_sheet [RUNS]      (default 5; prints medians)
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const testing_support::temp_dir scratch;
    const std::string& dir = scratch.path();
    testing_support::write_file(dir + "/T200.TXT", bench_app::channel_file(200));
    const std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", dir + "/config"}};

    struct form {
        const char* name;
        std::string signature;
    };
    const std::vector<form> forms = {
        {"pdf", "%PDF-"}, {"svg", "<?xml"}, {"png", "\x89PNG\r\n\x1a\n"}};
    for (const form& f : forms) {
        const std::string out = std::string("T200.") + f.name;
        std::vector<double> seconds;
        for (int r = 0; r < runs; ++r) {
            const auto o = bench_app::run_command(
                dir, "axt-cli", {"sheet", "T200.TXT", "-o", out, "--allow", "136-174,400-470"}, env);
            if (o.timed_out || o.status != 0) bench_app::fail(out + " was not made", &o);
            if (testing_support::read_file(dir + "/" + out).rfind(f.signature, 0) != 0)
                bench_app::fail(out + " does not begin as its format does");
            seconds.push_back(o.elapsed_ms / 1000);
        }
        bench_app::figure(std::string("sheet, 200 channels, ") + f.name + ", median of " +
                              std::to_string(runs),
                          bench_app::median(seconds), "%.3f", "s");
    }
    return 0;
}
