// calibra's median run time, and the ratio and delay_time it gives this machine, with the
// length of delay1 over that count (the bus itself waits on the clock: bench_bus).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "axt/main.h"
#include "platform/pc/pc.h"
#include "tests/support/script_run.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ratio_of(const std::string& report) {
    const auto at = report.find("PC9801 :");
    if (at == std::string::npos) return "?";
    return report.substr(at + 8, report.find('\n', at) - at - 8);
}

}  // namespace

int main() {
    if (chdir(testing_support::make_temp_dir().c_str()) != 0) return 1;
    const std::string calibra = std::string(AXT_PROGRAM_DIR) + "calibra";

    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (dos_run_to_file(calibra, "clock.dat") != 0) return 1;
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::ifstream in("clock.dat", std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    axt::clock_call();

    // delay1 of delay_time passes, timed over many.
    const int waits = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < waits; ++i) axt::delay1(axt::delay_time);
    const double wait_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / waits;

    std::printf("calibra median run time (21 runs)\t%.1f\tms\n", median(runs));
    std::printf("ratio in clock.dat\t%s\t\n", ratio_of(report.str()).c_str());
    std::printf("delay_time\t%u\tpasses\n", static_cast<unsigned>(axt::delay_time));
    std::printf("delay1 of delay_time passes\t%.2f\tus\n", wait_us);
    return 0;
}
