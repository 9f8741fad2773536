/*
 * Forks a child that runs a test body over the scripted terminal and gathers what it leaves
 * behind. Parent and child share only files in a scratch folder: the key script goes in, and the
 * dumps, log, error text and colour table come out.
 */
#include "tests/support/kit_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/kit/kit.h"
#include "platform/term/term.h"

namespace kit_testing {

using namespace testing_support;

const screen_dump& child_result::last() const {
    if (dumps.empty()) throw std::runtime_error("the child left no screen dump: " + err);
    return dumps.back();
}

namespace {

constexpr unsigned child_seconds = 30;  // a kit loop that never ends is a failure, not a hang

[[noreturn]] void run_child(const std::string& dir, const std::function<void(std::string&)>& body) {
    // A body that hangs is ended by SIGALRM, which the parent reports as 128 + 14 = 142.
    alarm(child_seconds);
    int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (err < 0 || in < 0) _exit(126);
    dup2(err, 2);
    dup2(in, 0);
    setenv("AXT_KEYS", (dir + "/keys").c_str(), 1);
    setenv("AXT_DUMP", (dir + "/dump").c_str(), 1);
    init_pcua(1);
    // The colour table travels as raw bytes, which works because both processes are the same
    // program. It is written before the body runs, so it survives a body that dies.
    write_file(dir + "/colours", std::string(reinterpret_cast<const char*>(&color_data), sizeof color_data));
    std::string log;
    body(log);
    write_file(dir + "/log", log);
    term_dump();
    term_close();
    _exit(0);
}

}  // namespace

child_result run_kit(const std::string& keys, const std::function<void(std::string&)>& body) {
    const temp_dir scratch;
    const std::string& dir = scratch.path();
    write_file(dir + "/keys", keys);
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) run_child(dir, body);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    child_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (file_exists(dir + "/dump")) r.dumps = parse_dumps(read_file(dir + "/dump"));
    if (file_exists(dir + "/log")) r.log = read_file(dir + "/log");
    r.err = read_file(dir + "/err");
    std::string colours = read_file(dir + "/colours");
    // A file of another size, as from a child that ended early, leaves the colours at zero.
    if (colours.size() == sizeof r.colours) std::memcpy(&r.colours, colours.data(), sizeof r.colours);
    return r;
}

std::string attrs(const screen_dump& d, int row, int col, int len) {
    std::string out;
    // Two hex digits and the terminating null.
    char hex[3];
    for (int c = col; c < col + len; ++c) {
        std::snprintf(hex, sizeof hex, "%02X", d.attr_at(row, c));
        out += hex;
    }
    return out;
}

}  // namespace kit_testing
