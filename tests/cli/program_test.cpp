// axt-cli program: one plan into the simulated radios of several ports at once, radios
// swapped on one port, the checks before any radio is touched, and Ctrl-C, judged by the
// radios' images, the backups, the summary, the messages and the exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/process.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"
#include "tests/support/tmux.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const record_bytes record_146_52 = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};

// Every channel of a 20-channel (or larger) radio filled with 146.5200 +0.6 Tone 100.0.
std::string full_plan(int channels = 20) {
    std::vector<std::string> rows;
    for (int n = 0; n < channels; ++n)
        rows.push_back(channel_row_text(n, "146.5200", "+00.6000", "Tone", "100.0"));
    return channel_file(true, false, rows);
}

bool holds_plan(const std::string& image) {
    if (image.size() != 1024 || static_cast<unsigned char>(image[0x302]) != 0x96) return false;
    for (int n = 0; n < 20; ++n)
        if (get_record(image, n) != record_146_52) return false;
    return true;
}

// A fresh 20-channel radio marked in a byte no Write touches, so each radio is known by its
// backup.
std::string marked_radio(char mark, int size = 1024) {
    std::string image = fresh_radio_image(size);
    image[0x100] = mark;
    return image;
}

// A radio image put in at once, as a radio is put into the adapter whole.
void put_radio(const std::string& path, const std::string& image) {
    write_file(path + ".new", image);
    fs::rename(path + ".new", path);
}

std::string sim(const std::string& path, const std::string& options = "") {
    return "sim:" + path + (options.empty() ? "" : "," + options);
}

// The bench's own radio and more beside it; --port for each.
struct radios {
    bench b;
    std::vector<std::string> paths;

    explicit radios(int count, int size = 1024) : b(marked_radio('0', size)) {
        paths.push_back(b.radio());
        for (int i = 1; i < count; ++i)
            paths.push_back(b.put("radio" + std::to_string(i) + ".bin",
                                  marked_radio(static_cast<char>('0' + i), size)));
    }
    std::string plan(int channels = 20) const {
        return b.put("plan.txt", full_plan(channels));
    }
};

// axt-cli running in the background in a process group of its own, as a terminal's
// foreground job, on the bench's folders; its output in files.
struct running_cli {
    pid_t pid = -1;
    std::string out_path, err_path;

    running_cli(const bench& b, const std::vector<std::string>& args, bool real_clock) {
        const run_options o = b.options(args, false);
        std::map<std::string, std::string> env = o.env;
        std::vector<std::string> removed;
        if (real_clock) {
            env.erase("AXT_TEST_CLOCK");
            removed.push_back("AXT_TEST_CLOCK");
        }
        std::vector<std::string> environment = environment_with(env, removed);
        std::vector<std::string> words = {bin_dir() + "/axt-cli"};
        words.insert(words.end(), args.begin(), args.end());
        out_path = b.s.path("out.txt");
        err_path = b.s.path("err.txt");
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
                ::chdir(o.cwd.c_str()) != 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::setpgid(pid, pid);
    }
    std::string err() const { return read_file(err_path); }
    std::string out() const { return read_file(out_path); }

    // Waits until the condition holds (false after a minute: the test then fails).
    static bool await(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::size_t count_in_err(const std::string& text) const {
        const std::string e = err();
        std::size_t n = 0;
        for (auto at = e.find(text); at != std::string::npos; at = e.find(text, at + 1)) ++n;
        return n;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    ~running_cli() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The programming log's lines of program, each as its fields (port, result, channels, backup,
// failure), sorted by port: the workers of one run end in any order.
struct log_line {
    std::string port, result, channels, backup, failure;
    bool operator<(const log_line& o) const { return port < o.port; }
};
std::vector<log_line> program_log(const bench& b) {
    std::vector<log_line> lines;
    const std::string log = file_exists(b.log()) ? read_file(b.log()) : "";
    for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string> f;
        const std::string line = log.substr(at, end - at);
        for (std::size_t from = 0, tab;; from = tab + 1) {
            tab = line.find('\t', from);
            f.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            if (tab == std::string::npos) break;
        }
        EXPECT_EQ(f.size(), 11u) << line;
        if (f.size() != 11u) continue;
        EXPECT_EQ(f[1] + " " + f[2], "axt-cli program") << line;
        EXPECT_EQ(f[4], b.s.path("plan.txt")) << line;
        lines.push_back({f[3], f[6], f[7], f[8], f[9]});
    }
    return lines;
}

std::string backup_marks(const bench& b) {
    std::string marks;
    for (const auto& f : b.backup_files()) marks += read_file(f).at(0x100);
    std::sort(marks.begin(), marks.end());
    return marks;
}

// ---- several ports at once ---------------------------------------------------------------------

// Three ports at once: every radio backed up, written and holding the plan; a read-only
// radio fails alone, named in the summary with its port, and makes the status 5.
TEST(CliProgram, PutsThePlanIntoEveryPortAndNamesTheRadioThatFailed) {
    for (const bool one_readonly : {false, true}) {
        SCOPED_TRACE(one_readonly ? "one read-only" : "all writable");
        radios r(3);
        std::vector<std::string> ports;
        for (std::size_t i = 0; i < r.paths.size(); ++i)
            ports.push_back(sim(r.paths[i], one_readonly && i == 1 ? "readonly" : ""));
        const run_result p = r.b.cli({"program", r.plan(), "--port", ports[0], "--port",
                                      ports[1], "--port", ports[2]},
                                     false);
        EXPECT_EQ(p.status, one_readonly ? 5 : 0) << p.err;
        for (std::size_t i = 0; i < r.paths.size(); ++i)
            EXPECT_EQ(holds_plan(read_file(r.paths[i])), !(one_readonly && i == 1)) << ports[i];
        EXPECT_EQ(backup_marks(r.b), "012");  // each radio's memory kept before it was written
        std::vector<log_line> logged = program_log(r.b);
        ASSERT_EQ(logged.size(), 3u);
        std::sort(logged.begin(), logged.end());
        for (std::size_t i = 0; i < logged.size(); ++i) {
            const bool failed = one_readonly && i == 1;
            EXPECT_EQ(logged[i].port, ports[i]);
            EXPECT_EQ(logged[i].result, failed ? "failed" : "ok");
            EXPECT_EQ(logged[i].channels, failed ? "0" : "20");
            EXPECT_TRUE(file_exists(logged[i].backup)) << logged[i].backup;
            EXPECT_EQ(logged[i].failure.empty(), !failed) << logged[i].failure;
        }
        if (!one_readonly) {
            EXPECT_EQ(p.out, "programmed: 3\nalready: 0\nfailed: 0\n");
            continue;
        }
        ASSERT_EQ(p.out.substr(0, p.out.find("  radio")),
                  "programmed: 2\nalready: 0\nfailed: 1\n");
        const std::string failure = p.out.substr(p.out.find("  radio"));
        EXPECT_NE(failure.find(" on " + ports[1] + ", failed: "), std::string::npos) << failure;
        EXPECT_NE(p.err.find("axt-cli: " + ports[1] + ": "), std::string::npos) << p.err;
    }
}

// A radio that already holds what a Write of the plan would leave is not written: read-only,
// it would fail at the first byte; nor is a backup taken of it.
TEST(CliProgram, LeavesARadioThatAlreadyHoldsThePlan) {
    radios r(2);
    const std::string plan = r.plan();
    ASSERT_EQ(r.b.cli({"program", plan, "--port", sim(r.paths[0])}, false).status, 0);
    ASSERT_EQ(r.b.backup_files().size(), 1u);
    const run_result p = r.b.cli(
        {"program", plan, "--port", sim(r.paths[0], "readonly"), "--port", sim(r.paths[1])}, false);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "programmed: 1\nalready: 1\nfailed: 0\n");
    EXPECT_NE(p.err.find(sim(r.paths[0], "readonly") + ": radio "), std::string::npos);
    EXPECT_NE(p.err.find(": already holds the plan"), std::string::npos) << p.err;
    EXPECT_EQ(backup_marks(r.b), "01");  // the second run backed up only radio 1
    EXPECT_TRUE(holds_plan(read_file(r.paths[1])));
    const std::vector<log_line> logged = program_log(r.b);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].result, "ok");
    const bool already_first = logged[1].port == sim(r.paths[0], "readonly");
    const log_line& already = logged[already_first ? 1 : 2];
    const log_line& written = logged[already_first ? 2 : 1];
    EXPECT_EQ(already.port, sim(r.paths[0], "readonly"));
    EXPECT_EQ(already.result + " " + already.channels + " [" + already.backup + "]", "already 0 []");
    EXPECT_EQ(written.port, sim(r.paths[1]));
    EXPECT_EQ(written.result + " " + written.channels, "ok 20");
}

// ---- radios swapped on one port ----------------------------------------------------------------

// Three radios through one port: the test takes each out (removes its image) once it has
// been programmed, and puts the next in (a new image at the path) once the worker waits for
// it. A missing image meanwhile is no radio: none is created in its place.
TEST(CliProgram, TakesRadiosOneAfterAnotherThroughOnePort) {
    radios r(1);
    const std::string port = sim(r.paths[0]);
    running_cli run(r.b, {"program", r.plan(), "--port", port, "--count", "3"}, false);
    std::vector<std::string> taken_out;
    for (int next = 1; next <= 2; ++next) {
        const auto n = static_cast<std::size_t>(next);
        ASSERT_TRUE(running_cli::await([&] { return run.count_in_err(": take the radio out\n") >= n; }))
            << run.err();
        taken_out.push_back(read_file(r.paths[0]));
        fs::remove(r.paths[0]);
        ASSERT_TRUE(running_cli::await([&] { return run.count_in_err(": put the next radio in\n") >= n; }))
            << run.err();
        EXPECT_FALSE(fs::exists(r.paths[0]));  // no radio was made up while it waited
        put_radio(r.paths[0], marked_radio(static_cast<char>('0' + next)));
    }
    EXPECT_EQ(run.wait(), 0) << run.err();
    for (const auto& image : taken_out) EXPECT_TRUE(holds_plan(image));
    EXPECT_TRUE(holds_plan(read_file(r.paths[0])));
    EXPECT_EQ(backup_marks(r.b), "012");
    EXPECT_EQ(run.out(), "programmed: 3\nalready: 0\nfailed: 0\n");
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(run.err().find(port + ": radio " + std::to_string(n) + ": programmed\n"),
                  std::string::npos)
            << run.err();
}

// What is put in that is no radio is said on its port, once, and waited past: an image of
// no radio's size, and a memory whose information block does not answer.
TEST(CliProgram, WhatIsPutInThatIsNoRadioIsSaidOnItsPort) {
    {
        SCOPED_TRACE("an image of 1000 bytes");
        radios r(1);
        const std::string port = sim(r.paths[0]);
        running_cli run(r.b, {"program", r.plan(), "--port", port, "--count", "2"}, false);
        ASSERT_TRUE(running_cli::await([&] { return run.count_in_err(": take the radio out\n") >= 1; }))
            << run.err();
        put_radio(r.paths[0], std::string(1000, '\xff'));
        const std::string said = "axt-cli: " + port + ": radio image " + r.paths[0] +
                                 " has 1000 bytes, not 1024..2048 in steps of 256; put a radio in\n";
        ASSERT_TRUE(running_cli::await([&] { return run.count_in_err(said) >= 1; })) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(run.count_in_err(said), 1u) << "said once while it stays";
        put_radio(r.paths[0], marked_radio('1'));
        EXPECT_EQ(run.wait(), 0) << run.err();
        EXPECT_TRUE(holds_plan(read_file(r.paths[0])));
        EXPECT_EQ(run.out(), "programmed: 2\nalready: 0\nfailed: 0\n");
    }
    {
        SCOPED_TRACE("a memory without its information block");
        radios r(1);
        const std::string port = sim(r.paths[0], "blocks=0124");
        running_cli run(r.b, {"program", r.plan(), "--port", port, "--count", "2"}, false);
        const std::string said = "axt-cli: " + port +
                                 ": a memory answers that does not answer as a radio does (no "
                                 "information block at 0x300); put a radio in\n";
        ASSERT_TRUE(running_cli::await([&] { return run.count_in_err(said) >= 1; })) << run.err();
        ::kill(-run.pid, SIGINT);
        EXPECT_EQ(run.wait(), 130) << run.err();
        EXPECT_EQ(read_file(r.paths[0]), marked_radio('0'));
        EXPECT_NE(run.out().find("failed: 1\n"), std::string::npos) << run.out();
    }
}

// ---- refused before any radio is touched -------------------------------------------------------

// A plan no radio is to get is refused once, before the first radio, and the refusal is
// logged for each port as write logs its own; a usage error is no run and is not logged.
TEST(CliProgram, RefusesBeforeAnyRadioIsTouched) {
    struct Case {
        const char* name;
        int channels;  // of the plan; -1: no plan file; 151: channels 0..19 and 150
        std::vector<std::string> extra;  // after the plan and the two ports
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"out of the allowed bands", 20, {"--allow", "430-440"}, 7,
         "plan.txt: Channel 0 Transmits Outside The Allowed Bands; Radio Not Written"},
        {"a plan that cannot be read", -1, {}, 3, "plan.txt: File Not Found or Cannot Open File"},
        {"a channel beyond 099", 151, {}, 6,
         "plan.txt: channel 150 lies beyond channel 099, the last a radio holds; no radio programmed"},
        {"a port named twice", 20, {"--port", "PORT0"}, 2, "named twice"},
        {"a port of no known kind", 20, {"--port", "LPT9"}, 2, "LPT9"},
        {"no radios", 20, {"--count", "0"}, 2, "--count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radios r(2);
        std::string plan = r.plan();
        if (c.channels < 0) fs::remove(plan);
        if (c.channels == 151) {
            std::string text = full_plan();
            text += channel_row_text(150, "146.5200", "+00.6000", "Tone", "100.0") + "\r\n";
            write_file(plan, text);
        }
        std::vector<std::string> args = {"program", plan, "--port", sim(r.paths[0]),
                                         "--port", sim(r.paths[1])};
        for (std::string a : c.extra) args.push_back(a == "PORT0" ? sim(r.paths[0]) : a);
        const run_result p = r.b.cli(args, false);
        EXPECT_EQ(p.status, c.status);
        EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
        EXPECT_EQ(read_file(r.paths[0]), marked_radio('0'));
        EXPECT_EQ(read_file(r.paths[1]), marked_radio('1'));
        EXPECT_TRUE(r.b.backup_files().empty());
        EXPECT_EQ(p.out, "");
        std::vector<log_line> logged = program_log(r.b);
        if (c.status == 2) {
            EXPECT_TRUE(logged.empty());
            continue;
        }
        ASSERT_EQ(logged.size(), 2u);
        std::sort(logged.begin(), logged.end());
        for (std::size_t i = 0; i < logged.size(); ++i) {
            EXPECT_EQ(logged[i].port, sim(r.paths[i]));
            EXPECT_EQ(logged[i].result, "failed");
            EXPECT_NE(logged[i].failure.find(c.said), std::string::npos) << logged[i].failure;
        }
    }
    // --force puts the same plan in.
    radios r(1);
    const run_result forced =
        r.b.cli({"program", r.plan(), "--port", sim(r.paths[0]), "--allow", "430-440", "--force"},
                false);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(holds_plan(read_file(r.paths[0])));
    const std::vector<log_line> logged = program_log(r.b);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].result, "forced");
}

// Only program takes several ports.
TEST(CliProgram, ASecondPortToAnyOtherCommandIsAUsageError) {
    radios r(2);
    const std::string plan = r.plan();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info"}, {"write", plan}, {"verify", plan}}) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = {"--port", sim(r.paths[0]), "--port", sim(r.paths[1])};
        args.insert(args.end(), command.begin(), command.end());
        const run_result p = r.b.cli(args, false);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.err, "axt-cli: " + command[0] +
                             " takes one --port\naxt-cli: try 'axt-cli --help'\n");
        EXPECT_EQ(read_file(r.paths[0]), marked_radio('0'));
        EXPECT_EQ(read_file(r.paths[1]), marked_radio('1'));
    }
}

// On a terminal each port has one status line, redrawn in place to its last state; a
// worker's message goes above them, and the summary below.
TEST(CliProgram, OnATerminalEachPortHasOneStatusLine) {
    radios r(2);
    const std::string plan = r.plan();
    const std::vector<std::string> ports = {sim(r.paths[0]), sim(r.paths[1], "readonly")};
    const auto quote = [](const std::string& s) { return "'" + s + "'"; };
    tmux_session t(quote(bin_dir() + "/axt-cli") + " program " + quote(plan) + " --port " +
                       quote(ports[0]) + " --port " + quote(ports[1]),
                   r.b.s.path("work"),
                   {{"AXT_TEST_CLOCK", "1"}, {"XDG_DATA_HOME", r.b.s.path("data")}}, 160, 25);
    ASSERT_TRUE(t.wait_exit(20000));
    EXPECT_EQ(t.exit_status(), 5);
    const std::string screen = t.screen();
    const auto once = [&](const std::string& text) {
        const auto at = screen.find(text);
        EXPECT_NE(at, std::string::npos) << text << "\n" << screen;
        EXPECT_EQ(screen.find(text, at + 1), std::string::npos) << text << "\n" << screen;
        return at;
    };
    // The plan's options are the fresh radio's: its information block stays, channel 0 fails.
    const auto said = once("axt-cli: " + ports[1] + ": Write Operation Failed; Channel 0\n");
    const auto first = once(ports[0] + ": radio ");
    const auto second = once(ports[1] + ": radio ");
    const auto summary = once("programmed: 1\nalready: 0\nfailed: 1\n");
    EXPECT_LT(said, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, summary);
    const auto line_at = [&](std::size_t at) { return screen.substr(at, screen.find('\n', at) - at); };
    EXPECT_TRUE(line_at(first) == ports[0] + ": radio 1: programmed" ||
                line_at(first) == ports[0] + ": radio 2: programmed")
        << screen;
    EXPECT_TRUE(line_at(second) == ports[1] + ": radio 1: failed" ||
                line_at(second) == ports[1] + ": radio 2: failed")
        << screen;
    // Drawn in place: the terminal was sent each port's line again and again.
    const std::string output = t.output();
    std::size_t drawn = 0;
    for (auto at = output.find(ports[0] + ": "); at != std::string::npos;
         at = output.find(ports[0] + ": ", at + 1))
        ++drawn;
    EXPECT_GT(drawn, 3u);
}

// ---- stopped -----------------------------------------------------------------------------------

// Whether a radio of the run holds every channel of the plan: the signal came too late.
bool a_radio_was_finished(const radios& r) {
    for (const std::string& path : r.paths)
        if (get_record(read_file(path), 99) == record_146_52) return true;
    return false;
}

// Ctrl-C (to the whole foreground job, as a terminal sends it) or SIGTERM (to axt-cli alone,
// which passes it on) while two radios are being written: each worker stops at a record
// boundary and says how far it got and how to put its radio back, and the program ends by
// the signal. The radios have 100 channels, so that neither is done before the other has
// begun.
TEST(CliProgram, AStoppedProgramSaysWhereEachWorkerStopped) {
    for (const bool group : {true, false}) {
        const int sig = group ? SIGINT : SIGTERM;
        SCOPED_TRACE(group ? "Ctrl-C" : "SIGTERM");
        // A loaded machine may hold the test back until a worker has written its last channel
        // before the signal is sent; the case is then run again, a few times at most.
        constexpr int attempts = 3;
        for (int attempt = 1;; ++attempt) {
            radios r(2, 2048);
            const std::vector<std::string> ports = {sim(r.paths[0]), sim(r.paths[1])};
            running_cli run(r.b, {"program", r.plan(100), "--port", ports[0], "--port", ports[1]},
                            true);
            ASSERT_TRUE(running_cli::await([&] {
                return get_record(read_file(r.paths[0]), 2) == record_146_52 &&
                       get_record(read_file(r.paths[1]), 2) == record_146_52;
            }));
            ::kill(group ? -run.pid : run.pid, sig);
            const int status = run.wait();
            if (attempt < attempts && a_radio_was_finished(r)) continue;
            EXPECT_EQ(status, 128 + sig);
            const std::string err = run.err();
            const auto files = r.b.backup_files();
            ASSERT_EQ(files.size(), 2u);
            for (std::size_t i = 0; i < ports.size(); ++i) {
                const std::string image = read_file(r.paths[i]);
                int written = 0;
                for (int n = 0; n < 100; ++n) {
                    const record_bytes record = get_record(image, n);
                    EXPECT_TRUE(record == record_146_52 ||
                                record == get_record(marked_radio('0', 2048), n))
                        << "channel " << n << " half written";
                    written += record == record_146_52;
                }
                EXPECT_LT(written, 100);
                const std::string said = "axt-cli: " + ports[i] + ": program stopped after " +
                                         std::to_string(written) + " of 100 channels were written\n";
                EXPECT_NE(err.find(said), std::string::npos) << err;
                const std::string undo = "axt-cli: " + ports[i] +
                                         ": to put the radio back as it was: axt-cli --port " +
                                         ports[i] + " restore ";
                bool names_a_backup = false;
                for (const auto& f : files) names_a_backup |= err.find(undo + f + "\n") != std::string::npos;
                EXPECT_TRUE(names_a_backup) << err;
            }
            EXPECT_NE(run.out().find("stopped: 2\n"), std::string::npos) << run.out();
            const std::vector<log_line> logged = program_log(r.b);
            ASSERT_EQ(logged.size(), 2u);
            for (const log_line& l : logged) {
                EXPECT_EQ(l.result, "stopped");
                EXPECT_NE(l.failure.find("program stopped after "), std::string::npos) << l.failure;
            }
            break;
        }
    }
}

}  // namespace
