// axt-cli program on 100-channel simulated radios, the whole real program on the real clock:
// one radio against four at once (each port's worker spins on the bus's 5 us waits, so four
// need four free cores; the goal is at most 1.3 times the one), and on one port the time from
// a new radio appearing (its image file put in place) to the first byte written into it.
// Every radio is checked to hold the plan afterwards, not timed.
//
//   bench_program [RUNS]      (default 3; prints medians)
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_app_common.h"
#include "tests/support/process.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace {

using steady = std::chrono::steady_clock;

double seconds_between(steady::time_point a, steady::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct bench_radios {
    std::string dir = testing_support::make_temp_dir();
    std::map<std::string, std::string> env{{"XDG_DATA_HOME", dir + "/data"},
                                           {"XDG_STATE_HOME", dir + "/state"},
                                           {"TMPDIR", dir}};
    std::string plan = dir + "/T100.TXT";

    bench_radios() { testing_support::write_file(plan, bench_app::channel_file(100)); }
    std::string radio(int n) const { return dir + "/radio" + std::to_string(n) + ".bin"; }

    // program onto `count` fresh radios, one a port; its seconds.
    double program(int count) const {
        std::vector<std::string> args = {"program", plan};
        for (int n = 0; n < count; ++n) {
            testing_support::write_file(radio(n), testing_support::fresh_radio_image(2048));
            args.insert(args.end(), {"--port", "sim:" + radio(n)});
        }
        const auto o = bench_app::run_command(dir, "axt-cli", args, env);
        if (o.timed_out || o.status != 0) bench_app::fail("program did not succeed", &o);
        for (int n = 0; n < count; ++n) holds_plan(radio(n));
        return o.elapsed_ms / 1000;
    }

    void holds_plan(const std::string& image) const {
        const auto o = bench_app::run_command(dir, "axt-cli",
                                              {"--port", "sim:" + image, "verify", plan}, env);
        if (o.status != 0) bench_app::fail(image + " does not hold the plan", &o);
    }
};

// The stderr file's text holds `text` at least n times (waits at most a minute).
void await_said(const std::string& path, const std::string& text, std::size_t n) {
    const auto deadline = steady::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string said = testing_support::read_file(path);
        std::size_t found = 0;
        for (auto at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++found;
        if (found >= n) return;
        if (steady::now() > deadline) bench_app::fail("program never said: " + text + "\n" + said);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// program --count RUNS+1 through one port: after the first radio, each next one is put in
// when the worker waits for it, and timed until its image first differs from the fresh one.
std::vector<double> swap_to_first_byte(const bench_radios& b, int runs) {
    const std::string image = b.radio(0);
    const std::string fresh = testing_support::fresh_radio_image(2048);
    testing_support::write_file(image, fresh);
    const std::string err = b.dir + "/swap.err";
    const std::vector<std::string> args = {
        std::string(AXT_PROGRAM_DIR) + "axt-cli", "program", b.plan, "--port", "sim:" + image,
        "--count", std::to_string(runs + 1)};
    std::vector<std::string> words = args;
    std::vector<std::string> environment = testing_support::environment_with(b.env);
    std::vector<char*> argv, envp;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    std::vector<double> times;
    for (int r = 1; r <= runs; ++r) {
        await_said(err, ": take the radio out\n", static_cast<std::size_t>(r));
        std::filesystem::remove(image);
        await_said(err, ": put the next radio in\n", static_cast<std::size_t>(r));
        testing_support::write_file(image + ".new", fresh);
        const auto put_in = steady::now();
        std::filesystem::rename(image + ".new", image);
        while (testing_support::read_file(image) == fresh) {
            if (seconds_between(put_in, steady::now()) > 60) bench_app::fail("nothing written");
        }
        times.push_back(seconds_between(put_in, steady::now()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench_app::fail("program through one port did not succeed:\n" +
                        testing_support::read_file(err));
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench_radios b;
    std::vector<double> one, four;
    for (int r = 0; r < runs; ++r) {
        one.push_back(b.program(1));
        four.push_back(b.program(4));
    }
    const std::string of = ", median of " + std::to_string(runs);
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    bench_app::figure("processors online", static_cast<double>(cores), "%.0f", "");
    bench_app::figure("program, 1 radio" + of, bench_app::median(one), "%.2f", "s");
    bench_app::figure("program, 4 radios at once" + of, bench_app::median(four), "%.2f", "s");
    bench_app::figure("4 at once / 1 (goal <= 1.3)",
                      bench_app::median(four) / bench_app::median(one), "%.3f", "");
    const std::vector<double> swap = swap_to_first_byte(b, runs);
    bench_app::figure("new radio in to first byte written" + of, bench_app::median(swap) * 1000,
                      "%.0f", "ms");
    bench_app::figure("  of which the longest", *std::max_element(swap.begin(), swap.end()) * 1000,
                      "%.0f", "ms");
    return 0;
}
