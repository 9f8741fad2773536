/*
 * Runs a program as a child, with its output going to files, and waits for its end or its timeout.
 * run_process prepares all strings before the fork, then loops over poll and wait4 in the parent
 * while exec_child sets up folder and streams in the child. Failures in the child before the
 * program starts show only as exit status 126 or 127.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/os/unique_fd.h"

extern char** environ;

namespace testing_support {

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// The pointers lead into the given strings, which must outlive them and stay unchanged. The
// closing null is what execve needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const process_spec& spec, char** argv, char** envp) {
    if (chdir(spec.cwd.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(spec.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(spec.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The folder has already changed, so a relative program path is looked up from spec.cwd.
    // execve returns only on failure.
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

std::vector<std::string> environment_with(const std::map<std::string, std::string>& set,
                                          const std::vector<std::string>& removed) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Names in set are left out here and added once below, so a replaced variable does not
        // appear twice.
        if (set.count(name) != 0 || std::find(removed.begin(), removed.end(), name) != removed.end())
            continue;
        env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    return env;
}

process_end run_process(const process_spec& spec) {
    std::vector<std::string> argv_strings{spec.program};
    argv_strings.insert(argv_strings.end(), spec.args.begin(), spec.args.end());
    std::vector<std::string> env_strings = spec.env;
    // Built before the fork because the child may not allocate memory.
    std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);

    const auto t0 = clock_type::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) exec_child(spec, argv.data(), envp.data());

    // A process file descriptor wakes the loop when the program ends; without one the loop
    // looks every few milliseconds.
#ifdef SYS_pidfd_open
    unique_fd ended(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
    unique_fd ended;
#endif
    process_end end;
    int wstatus = 0;
    for (;;) {
        // poll ignores negative descriptors, so a wake_fd of -1 needs no special case.
        std::array<pollfd, 2> fds{pollfd{spec.wake_fd, POLLIN, 0}, pollfd{ended.get(), POLLIN, 0}};
        // The wait is capped at a second even with a process descriptor, so the timeout below is
        // still checked when nothing happens.
        poll(fds.data(), fds.size(), ended.valid() ? 1000 : 5);
        // on_wake has to read wake_fd empty, or the next poll returns at once. It comes before the
        // wait, so an event seen together with the program's end is still reported.
        if ((fds[0].revents & POLLIN) && spec.on_wake) spec.on_wake(ms_since(t0));
        if (wait4(pid, &wstatus, WNOHANG, &end.usage) == pid) break;
        if (ms_since(t0) > 1000.0 * spec.timeout_seconds) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG: the killed child must be collected, and its status becomes
            // 128 + 9 = 137.
            wait4(pid, &wstatus, 0, &end.usage);
            end.timed_out = true;
            break;
        }
    }
    end.elapsed_ms = ms_since(t0);
    end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return end;
}

}  // namespace testing_support
