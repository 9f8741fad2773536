// The bus's timing as the program runs it: the length of one bus wait, timed over the
// three waits of a stop condition with no port behind it, and how far past its deadline a
// 10 ms wait ends, with the timer slack a radio command sets and with the thread's default.
//
//   bench_bus [SAMPLES]      (default 2000 stops and 200 sleeps of each kind)
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "bench/bench_app_common.h"
#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"

namespace {

using clock_type = std::chrono::steady_clock;

double us_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

struct spread {
    double min, median, max;
};

spread spread_of(const std::vector<double>& v) {
    return {*std::min_element(v.begin(), v.end()), bench_app::median(v),
            *std::max_element(v.begin(), v.end())};
}

// A stop condition makes three waits; with port 0 its line changes touch nothing.
std::vector<double> bus_waits(int samples) {
    axt::port = 0;
    constexpr int waits_per_stop = 3;
    std::vector<double> each;
    for (int i = 0; i < samples; ++i) {
        const auto t0 = clock_type::now();
        axt::stop();
        each.push_back(us_between(t0, clock_type::now()) / waits_per_stop);
    }
    return each;
}

std::vector<double> overshoots_of_10ms(int samples) {
    std::vector<double> each;
    for (int i = 0; i < samples; ++i) {
        const auto t0 = clock_type::now();
        dos_delay_ms(10);
        each.push_back(us_between(t0, clock_type::now()) - 10000.0);
    }
    return each;
}

void figures(const std::string& name, const spread& s, const char* format) {
    bench_app::figure(name + ", min", s.min, format, "us");
    bench_app::figure(name + ", median", s.median, format, "us");
    bench_app::figure(name + ", max", s.max, format, "us");
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    monotonic_use_virtual(false);  // real waits whatever the environment says

    const spread wait = spread_of(bus_waits(samples));
    figures("one bus wait (of " + std::to_string(samples) + " stops)", wait, "%.2f");
    bench_app::figure("one byte with its acknowledge (27 waits), median", 27 * wait.median, "%.1f",
                      "us");

    const int sleeps = std::max(1, samples / 10);
    const std::string of = " (of " + std::to_string(sleeps) + ")";
    const long default_slack_ns = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    spread lowered{};
    {
        const precise_sleeps timing;
        lowered = spread_of(overshoots_of_10ms(sleeps));
    }
    const spread by_default = spread_of(overshoots_of_10ms(sleeps));
    figures("10 ms wait overshoot, radio command's slack" + of, lowered, "%.1f");
    figures("10 ms wait overshoot, default slack of " + std::to_string(default_slack_ns / 1000) +
                " us" + of,
            by_default, "%.1f");
    return 0;
}
