// Running a program as a child process: the one runner behind the scripted-run helper of the
// tests and the whole-program benchmarks.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct process_spec {
    std::string program;             // a path
    std::vector<std::string> args;   // after the program name
    std::vector<std::string> env;    // the whole environment, NAME=VALUE
    std::string cwd;                 // the folder it starts in
    std::string stdout_path, stderr_path;  // files they go to (standard input is /dev/null)
    int timeout_seconds = 120;       // then it is killed
    // Woken when wake_fd is readable (an inotify descriptor, say), with the milliseconds
    // since the start; -1: nothing to watch.
    int wake_fd = -1;
    std::function<void(double ms)> on_wake;
};

struct process_end {
    int status = -1;         // exit status, or 128 + signal
    bool timed_out = false;  // killed at its timeout
    double elapsed_ms = 0;   // from the start to the end seen
    rusage usage{};          // of the child and what it waited for
};

// This program's environment with the names in removed taken out and those in set put in.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& set,
                                          const std::vector<std::string>& removed = {});

// Starts the program and waits for its end.
process_end run_process(const process_spec& spec);

}  // namespace testing_support
