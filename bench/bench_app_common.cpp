#include "bench/bench_app_common.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "axt/axt.h"
#include "platform/os/unique_fd.h"
#include "tests/support/process.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

namespace bench_app {

namespace {

std::string program_path(const std::string& name) { return std::string(AXT_PROGRAM_DIR) + name; }

// The backups a Write saves, its log lines and the configuration stay in the scratch folder, not in the
// home folder of whoever runs the benchmark.
std::map<std::string, std::string> with_private_folders(const std::string& dir,
                                                        std::map<std::string, std::string> env) {
    env.try_emplace("XDG_DATA_HOME", dir + "/.xdg/data");
    env.try_emplace("XDG_CONFIG_HOME", dir + "/.xdg/config");
    env.try_emplace("XDG_STATE_HOME", dir + "/.xdg/state");
    return env;
}

// Where each dump ends in the dump file: a dump is its header line, 25 text rows, 25
// attribute rows and an empty line.
std::vector<std::size_t> dump_ends(const std::string& text) {
    std::vector<std::size_t> ends;
    std::size_t at = 0;
    int lines = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
        if (++lines == 52) {
            ends.push_back(at);
            lines = 0;
        }
    }
    return ends;
}

struct size_seen {
    double ms;
    long long size;
};

// The names of the files the watch saw closed after writing or moved into the folder.
std::vector<std::string> closed_files(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 8192> buffer;
    ssize_t got;
    while ((got = read(watch, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            names.emplace_back(event.len > 0 ? std::string(name, strnlen(name, event.len)) : "");
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return names;
}

long long file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

outcome run(const std::string& dir, const std::string& program,
            const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& dump_path, const std::string& out_path, int timeout_seconds) {
    testing_support::process_spec spec;
    spec.program = program_path(program);
    spec.args = args;
    // Ours, with the virtual clock and any key script of our own taken out (a benchmark
    // must see the real waits), and the session's variables put in.
    spec.env = testing_support::environment_with(with_private_folders(dir, env),
                                                {"AXT_TEST_CLOCK", "AXT_KEYS", "AXT_DUMP"});
    spec.cwd = dir;
    spec.stdout_path = out_path;
    spec.stderr_path = dir + "/stderr";
    spec.timeout_seconds = timeout_seconds;

    // The folder is watched, so the dump file's closes and calibra's report are seen as they
    // happen: the report is saved whole, through a temporary file moved into its place. The
    // dump file exists before the program starts.
    unique_fd watch;
    if (!dump_path.empty()) {
        testing_support::write_file(dump_path, "");
        watch.reset(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (!watch.valid() ||
            inotify_add_watch(watch.get(), dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            fail("cannot watch " + dir + ": " + std::strerror(errno));
    }
    const std::string dump_name = std::filesystem::path(dump_path).filename();
    std::vector<size_seen> seen;
    outcome o;
    spec.wake_fd = watch.get();
    spec.on_wake = [&](double at) {
        for (const std::string& name : closed_files(watch.get())) {
            if (name == dump_name) seen.push_back({at, file_size(dump_path)});
            if (name == "clock.dat" && seen.empty()) o.report_ms = at;
        }
    };

    const testing_support::process_end end = testing_support::run_process(spec);
    o.status = end.status;
    o.timed_out = end.timed_out;
    o.elapsed_ms = end.elapsed_ms;
    o.peak_rss_kib = end.usage.ru_maxrss;
    o.err = testing_support::read_file(spec.stderr_path);

    if (!dump_path.empty()) {
        const std::string text = testing_support::read_file(dump_path);
        std::size_t begin = 0;
        for (const std::size_t dump_end : dump_ends(text)) {
            o.dumps.push_back(text.substr(begin, dump_end - begin));
            begin = dump_end;
            // A close that came while the loop was busy is reported with the next one: the
            // dump is timed by the first look that saw it whole.
            const auto hit = std::find_if(seen.begin(), seen.end(), [dump_end](const size_seen& s) {
                return s.size >= static_cast<long long>(dump_end);
            });
            o.dump_ms.push_back(hit != seen.end() ? hit->ms : end.elapsed_ms);
        }
    }
    return o;
}

}  // namespace

outcome run_axt(const std::string& dir, const session& s) {
    std::map<std::string, std::string> env = s.env;
    env["AXT_KEYS"] = dir + "/keys";
    env["AXT_DUMP"] = dir + "/dump";
    testing_support::write_file(dir + "/keys", s.keys);
    return run(dir, "axt", s.args, env, dir + "/dump", dir + "/stdout", s.timeout_seconds);
}

outcome run_command(const std::string& dir, const std::string& name,
                    const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, int timeout_seconds) {
    return run(dir, name, args, env, "", dir + "/stdout", timeout_seconds);
}

outcome run_program_to_file(const std::string& dir, const std::string& name,
                            const std::string& output) {
    return run(dir, name, {}, {}, "", dir + "/" + output, 60);
}

void fail(const std::string& why, const outcome* o) {
    std::fprintf(stderr, "%s\n", why.c_str());
    if (o != nullptr) {
        std::fprintf(stderr, "exit status %d%s\n", o->status, o->timed_out ? " (timed out)" : "");
        if (!o->err.empty()) std::fprintf(stderr, "standard error:\n%s\n", o->err.c_str());
        if (!o->dumps.empty()) {
            // The header and the 25 text rows; the attribute rows say little to a reader.
            const std::string& last = o->dumps.back();
            std::size_t end = 0;
            for (int line = 0; line < 26 && end != std::string::npos; ++line)
                end = last.find('\n', end + (line > 0));
            std::fprintf(stderr, "last screen:\n%s\n", last.substr(0, end).c_str());
        }
    }
    std::exit(1);
}

void expect(const outcome& o, int status, std::size_t dumps, const std::string& what) {
    if (o.timed_out || o.status != status || o.dumps.size() < dumps)
        fail(what + ": the session did not run as scripted (" + std::to_string(o.dumps.size()) +
                 " screens, " + std::to_string(dumps) + " expected)",
             &o);
}

namespace {

constexpr std::array<const char*, 4> offsets{" 00.0000", "+00.6000", "-05.0000", "+01.6000"};
constexpr std::array<const char*, 3> modes{"None ", "Tone ", "T/TSQ"};

// Even channels in the 136-173 MHz band, odd ones in 400-469 MHz; the fraction walks in
// 37.5 kHz strides, so the 12.5 kHz and the 5 kHz steps both occur. Every value (offset
// included) is one the radio's record holds exactly, so the table survives a round trip.
std::string channel_row(int n) {
    const int mhz = n % 2 == 0 ? 136 + (n / 2) % 38 : 400 + (n / 2) % 70;
    const int fraction = (n * 375) % 10000;
    const char* mode = modes[static_cast<std::size_t>(n % 3)];
    const char* tone = n % 3 == 0 ? "None " : axt::tone_list[static_cast<std::size_t>(n % 50)];
    char frequency[16];
    std::snprintf(frequency, sizeof frequency, "%3.3d.%4.4d", mhz, fraction);
    return testing_support::channel_row_text(n, frequency, offsets[static_cast<std::size_t>(n % 4)],
                                             mode, tone);
}

}  // namespace

std::string channel_file(int count) {
    std::vector<std::string> rows;
    for (int n = 0; n < count; ++n) rows.push_back(channel_row(n));
    return testing_support::channel_file(true, false, rows);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::map<std::string, std::vector<double>> guest_values(const std::string& serial, const std::string& tag) {
    const std::string marker = "@@" + tag + " ";
    std::map<std::string, std::vector<double>> values;
    std::istringstream in(serial);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(marker);
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + marker.size()));
        std::string name;
        double value = 0;
        if (words >> name >> value) values[name].push_back(value);
    }
    return values;
}

void figure(const std::string& name, double value, const char* format, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::printf("%s\t%s\t%s\n", name.c_str(), text, unit.c_str());
    std::fflush(stdout);
}

}  // namespace bench_app
