// What the whole-program benchmarks share: the real axt run in the scripted terminal mode
// from a scratch folder, each screen dump time-stamped as it lands, its peak memory taken
// from wait4, and the channel files and radio images the sessions work on.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench_app {

struct session {
    std::vector<std::string> args;            // after the program name
    std::string keys;                         // the key script
    std::map<std::string, std::string> env;   // AXT_LPT1 and friends
    int timeout_seconds = 60;
};

struct outcome {
    int status = -1;                 // exit status, 128 + signal when killed
    bool timed_out = false;
    double elapsed_ms = 0;           // from the fork to the end seen
    long peak_rss_kib = 0;           // ru_maxrss of axt, calibra it ran included
    std::vector<double> dump_ms;     // milliseconds from the fork to each dump written
    double report_ms = -1;           // the last close of clock.dat before the first dump:
                                     // calibra's end; -1 when none was seen
    std::vector<std::string> dumps;  // the dumps themselves, in order
    std::string err;                 // what axt wrote to standard error
};

// Runs axt in dir; stops the program when it overruns its timeout.
outcome run_axt(const std::string& dir, const session& s);
// Runs a program of the program directory with its arguments, standard output in
// dir/stdout; stops it when it overruns its timeout.
outcome run_command(const std::string& dir, const std::string& name,
                    const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, int timeout_seconds = 120);
// Runs a program of the program directory with its output in a file, as axt runs calibra.
outcome run_program_to_file(const std::string& dir, const std::string& name,
                            const std::string& output);

// Ends the benchmark with a message on standard error and status 1.
[[noreturn]] void fail(const std::string& why, const outcome* o = nullptr);
// A session that did not end with the status expected, or lacks dumps, ends the benchmark.
void expect(const outcome& o, int status, std::size_t dumps, const std::string& what);

// A valid channel file of the channels 0 to count - 1, every one filled, each with its own
// frequency, offset, mode and tone, in the byte-exact form the program writes.
std::string channel_file(int count);

double median(std::vector<double> v);
// Seconds that f takes, on the monotonic clock.
template <typename F>
double seconds_of(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
// Each "@@TAG NAME VALUE" line of a QEMU guest's serial output (tag "time", "status"), by
// name, its values in the order printed.
std::map<std::string, std::vector<double>> guest_values(const std::string& serial, const std::string& tag);

// One line of the table: figure, a tab, the value, a tab, the unit.
void figure(const std::string& name, double value, const char* format, const std::string& unit);

}  // namespace bench_app
