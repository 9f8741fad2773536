#include "bench/bench_app_common.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "axt/axt.h"

extern char** environ;

namespace bench_app {

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

struct fd_guard {
    int fd = -1;
    explicit fd_guard(int f) : fd(f) {}
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    ~fd_guard() {
        if (fd >= 0) close(fd);
    }
};

std::string program_path(const std::string& name) { return std::string(AXT_PROGRAM_DIR) + name; }

// The environment of the child: ours, with the virtual clock and any key script of our own
// taken out (a benchmark must see the real waits), and the session's variables put in.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "AXT_TEST_CLOCK" || name == "AXT_KEYS" || name == "AXT_DUMP" ||
            extra.count(name) != 0)
            continue;
        env.push_back(entry);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// The backups a Write saves and the configuration stay in the scratch folder, not in the
// home folder of whoever runs the benchmark.
std::map<std::string, std::string> with_private_folders(const std::string& dir,
                                                        std::map<std::string, std::string> env) {
    env.try_emplace("XDG_DATA_HOME", dir + "/.xdg/data");
    env.try_emplace("XDG_CONFIG_HOME", dir + "/.xdg/config");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const std::string& dir, const std::string& out_path,
                             const std::string& err_path, char** argv, char** envp) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv, envp);
    _exit(127);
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

// The names of the files whose closes the watch has queued.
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
    std::vector<std::string> argv_strings{program_path(program)};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(with_private_folders(dir, env));
    std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);
    const std::string err_path = dir + "/stderr";

    // The folder is watched, so the closes of the dump file and of calibra's report are
    // seen as they happen; the dump file exists before the program starts.
    fd_guard watch(-1);
    if (!dump_path.empty()) {
        write_file(dump_path, "");
        watch.fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch.fd < 0 || inotify_add_watch(watch.fd, dir.c_str(), IN_CLOSE_WRITE) < 0)
            fail("cannot watch " + dir + ": " + std::strerror(errno));
    }
    const std::string dump_name = std::filesystem::path(dump_path).filename();

    const auto t0 = clock_type::now();
    const pid_t pid = fork();
    if (pid < 0) fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) exec_child(dir, out_path, err_path, argv.data(), envp.data());

    // A process file descriptor wakes the loop when the program ends; without one the loop
    // looks every few milliseconds.
#ifdef SYS_pidfd_open
    fd_guard ended(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
    fd_guard ended(-1);
#endif
    std::vector<size_seen> seen;
    outcome o;
    int wstatus = 0;
    rusage usage{};
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{watch.fd, POLLIN, 0}, pollfd{ended.fd, POLLIN, 0}};
        poll(fds.data(), fds.size(), ended.fd >= 0 ? 1000 : 5);
        if (fds[0].revents & POLLIN) {
            const double at = ms_since(t0);
            for (const std::string& name : closed_files(watch.fd)) {
                if (name == dump_name) seen.push_back({at, file_size(dump_path)});
                if (name == "clock.dat" && seen.empty()) o.report_ms = at;
            }
        }
        if (wait4(pid, &wstatus, WNOHANG, &usage) == pid) {
            o.elapsed_ms = ms_since(t0);
            break;
        }
        if (ms_since(t0) > 1000.0 * timeout_seconds) {
            kill(pid, SIGKILL);
            wait4(pid, &wstatus, 0, &usage);
            o.timed_out = true;
            break;
        }
    }
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.peak_rss_kib = usage.ru_maxrss;
    o.err = read_file(err_path);

    if (!dump_path.empty()) {
        const double at_end = ms_since(t0);
        const std::string text = read_file(dump_path);
        std::size_t begin = 0;
        for (const std::size_t end : dump_ends(text)) {
            o.dumps.push_back(text.substr(begin, end - begin));
            begin = end;
            // A close that came while the loop was busy is reported with the next one: the
            // dump is timed by the first look that saw it whole.
            const auto hit = std::find_if(seen.begin(), seen.end(), [end](const size_seen& s) {
                return s.size >= static_cast<long long>(end);
            });
            o.dump_ms.push_back(hit != seen.end() ? hit->ms : at_end);
        }
    }
    return o;
}

}  // namespace

outcome run_axt(const std::string& dir, const session& s) {
    std::map<std::string, std::string> env = s.env;
    env["AXT_KEYS"] = dir + "/keys";
    env["AXT_DUMP"] = dir + "/dump";
    write_file(dir + "/keys", s.keys);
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

std::string scratch_dir() {
    char pattern[] = "/tmp/bench_app.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) fail("no scratch folder");
    return made;
}

void remove_tree(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) fail("cannot write " + path);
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
    char row[64];
    std::snprintf(row, sizeof row, "  %3.3d   \xB3 %3.3d.%4.4d  \xB3 %s \xB3 %s \xB3 %s", n, mhz,
                  fraction, offsets[static_cast<std::size_t>(n % 4)], mode, tone);
    return row;
}

}  // namespace

std::string channel_file(int count) {
    std::string text = "LCD Display: Channel\r\nProtect: No\r\n\r\n"
                       "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS\r\n";
    for (int n = 0; n < count; ++n) text += channel_row(n) + "\r\n";
    return text;
}

std::string fresh_radio(int size) {
    std::string image(static_cast<std::size_t>(size), '\xFF');
    image[0x300] = '\xA5';
    image[0x301] = '\x00';
    image[0x302] = '\x96';
    for (int n = 0; n < 100; ++n) {
        const int a = 0x330 + 0x100 * (n / 20) + 8 * (n % 20);
        if (a < size) image[static_cast<std::size_t>(a)] = '\x00';
    }
    return image;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void figure(const std::string& name, double value, const char* format, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::printf("%s\t%s\t%s\n", name.c_str(), text, unit.c_str());
    std::fflush(stdout);
}

}  // namespace bench_app
