// What axt-cli's transfers of a 100-channel simulated radio put on the bus, and what that would
// take on real parts: for write --fast (with its backup), write, read --fast and backup, the
// time of the real program on the simulator, then the transactions, acknowledge polls and
// write cycles of the same command counted from the simulator's line trace (in a child of
// this process that runs the command itself), and the time those would take on a 24C16 at
// 100 kHz (10 us a clock period, 5 ms a polled write cycle, the program's fixed 10 ms wait
// after a byte write) and through a USB adapter that adds about 1 ms a transaction. Every
// write is checked with verify and every read against what the radio holds, neither timed.
//
//   bench_cli_bus [RUNS]      (default 3; prints medians; write alone is timed once)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "cli/cli.h"
#include "platform/link/link_test_hooks.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace {

constexpr double bit_s = 10e-6;            // a clock period at 100 kHz
constexpr double polled_cycle_s = 5e-3;    // a 24C16's write cycle, ended by polling
constexpr double fixed_wait_s = 10e-3;     // the wait the program makes after a byte write
constexpr double usb_transaction_s = 1e-3; // a USB adapter's round trip

// The bus traffic of one command, from its line trace. A transaction runs from a start to a
// stop, its repeated starts inside it; a poll is a lone device address after a write or a
// poll; a write that went in whole (stopped after its data) starts a write cycle.
struct bus_counts {
    long transactions = 0;  // the polls not among them
    long polls = 0;
    long writes = 0;         // page and byte writes: the write cycles
    long polled_writes = 0;  // of those, ended by polling rather than the fixed wait
    long bits = 0;           // clock periods outside the polls, a start and a stop counted as one each
};

bus_counts count(const std::vector<testing_support::bus_transaction>& t) {
    bus_counts c;
    bool after_write = false, after_poll = false;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t last = i;
        while (last + 1 < t.size() && !t[last].stopped) ++last;
        const auto& first = t[i].bytes;
        const bool write_form = !first.empty() && (first[0] & 1) == 0;
        const bool single = last == i && t[i].stopped;
        const bool poll = single && write_form && first.size() == 1 && (after_write || after_poll);
        const bool write = single && write_form && first.size() >= 3;
        if (poll) {
            ++c.polls;
            if (after_write) ++c.polled_writes;
        } else {
            ++c.transactions;
            for (std::size_t k = i; k <= last; ++k) c.bits += 9 * static_cast<long>(t[k].bytes.size()) + 2;
        }
        c.writes += write;
        after_write = write;
        after_poll = poll;
        i = last + 1;
    }
    return c;
}

double at_100_khz(const bus_counts& c) {
    return static_cast<double>(c.bits) * bit_s + static_cast<double>(c.polled_writes) * polled_cycle_s +
           static_cast<double>(c.writes - c.polled_writes) * fixed_wait_s;
}

double through_usb(const bus_counts& c) { return at_100_khz(c) + static_cast<double>(c.transactions) * usb_transaction_s; }

// The command run by axt-cli's own code in a child of this process, which traces its lines;
// the child hands back the counts.
bus_counts traced(const std::vector<std::string>& args) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) bench_app::fail("no pipe");
    const pid_t child = ::fork();
    if (child < 0) bench_app::fail("no fork");
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::vector<std::string> words = {"axt-cli"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        link_trace_enable(true);
        const int status = cli::run(static_cast<int>(words.size()), argv.data());
        const bus_counts c = count(testing_support::decode_bus(link_trace()));
        const bool sent = ::write(pipe_ends[1], &c, sizeof c) == static_cast<ssize_t>(sizeof c);
        ::_exit(status == 0 && sent ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    bus_counts c;
    const bool got = ::read(pipe_ends[0], &c, sizeof c) == static_cast<ssize_t>(sizeof c);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) bench_app::fail("the traced " + args[2] + " failed");
    return c;
}

struct bench_radio {
    std::string dir = testing_support::make_temp_dir();
    std::string radio = dir + "/radio.bin";
    std::string port = "sim:" + radio;

    double run(const std::vector<std::string>& args, const std::string& what) const {
        const auto o = bench_app::run_command(dir, "axt-cli", with_port(args), {});
        if (o.timed_out || o.status != 0) bench_app::fail(what + " did not succeed", &o);
        return o.elapsed_ms / 1000;
    }
    std::vector<std::string> with_port(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--port", port});
        return args;
    }
};

struct form {
    const char* name;
    std::vector<std::string> args;
    bool writes;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench_radio b;
    // The children's backups stay in the scratch folder, as the program's do.
    ::setenv("XDG_DATA_HOME", (b.dir + "/.xdg/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (b.dir + "/.xdg/config").c_str(), 1);
    ::unsetenv("AXT_TEST_CLOCK");
    const std::string table = b.dir + "/T100.TXT", out = b.dir + "/OUT";
    testing_support::write_file(table, bench_app::channel_file(100));

    const std::vector<form> forms = {
        {"write --fast", {"write", table, "--fast"}, true},
        {"write", {"write", table}, true},
        {"read --fast", {"read", "-o", out, "--fast"}, false},
        {"backup", {"backup", "-o", out}, false},
    };
    for (const form& f : forms) {
        // A write starts from a factory-fresh radio, a read from one that holds the table.
        const auto prepare = [&] {
            testing_support::write_file(b.radio, testing_support::fresh_radio_image(2048));
            if (!f.writes) b.run({"write", table, "--fast", "--no-backup"}, "preparing");
            std::remove(out.c_str());
        };
        const auto check = [&] {
            if (f.writes) {
                b.run({"verify", table}, std::string(f.name) + ": verify");
            } else if (testing_support::read_file(out) !=
                       (f.args[0] == "backup" ? testing_support::read_file(b.radio) : bench_app::channel_file(100))) {
                bench_app::fail(std::string(f.name) + ": what came back differs");
            }
        };
        std::vector<double> times;
        const int timed = f.args.size() == 2 && f.args[0] == "write" ? 1 : runs;
        for (int r = 0; r < timed; ++r) {
            prepare();
            times.push_back(b.run(f.args, f.name));
            check();
        }
        prepare();
        const bus_counts c = traced(b.with_port(f.args));
        check();

        const std::string name = f.name;
        bench_app::figure(name + ": on the simulator, median of " + std::to_string(timed),
                          bench_app::median(times), "%.3f", "s");
        bench_app::figure(name + ": transactions, polls apart", static_cast<double>(c.transactions), "%.0f", "");
        bench_app::figure(name + ": acknowledge polls", static_cast<double>(c.polls), "%.0f", "");
        bench_app::figure(name + ": write cycles (page or byte writes)", static_cast<double>(c.writes), "%.0f", "");
        bench_app::figure(name + ": clock periods, polls apart", static_cast<double>(c.bits), "%.0f", "");
        bench_app::figure(name + ": on a 24C16 at 100 kHz", at_100_khz(c), "%.3f", "s");
        bench_app::figure(name + ": through a USB adapter, 1 ms a transaction", through_usb(c), "%.3f", "s");
    }
    return 0;
}
