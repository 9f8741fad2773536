// What axt sends its terminal for one key: the real program in a pseudo-terminal of 80 x 25
// (TERM=xterm-256color) on the sample channel file. The answer to a key is every byte that
// comes from the key to the moment the terminal has been quiet for a while; each round moves
// down the list a row at a time, opens channel 000 and types digits into its frequency.
//
//   bench_app_terminal [ROUNDS]   (default 5; prints medians)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_app_common.h"
#include "platform/os/files.h"
#include "tests/support/process.h"
#include "tests/support/script_run.h"

namespace {

constexpr int quiet_ms = 150;  // no byte for this long: the answer is whole

// axt on a pseudo-terminal of its own, in dir; killed when the object goes.
class pty_program {
public:
    pty_program(const std::string& dir, const std::vector<std::string>& args) {
        const std::vector<std::string> env = testing_support::environment_with(
            {{"TERM", "xterm-256color"},
             {"AXT_LPT1", "none"},
             {"XDG_CONFIG_HOME", dir + "/.xdg/config"},
             {"XDG_DATA_HOME", dir + "/.xdg/data"},
             {"XDG_STATE_HOME", dir + "/.xdg/state"}},
            {"AXT_KEYS", "AXT_DUMP", "AXT_TEST_CLOCK", "NO_COLOR", "ESCDELAY"});
        const std::string program = std::string(AXT_PROGRAM_DIR) + "axt";
        std::vector<std::string> argv_text = {"axt"};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = env;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) bench_app::fail(std::string("forkpty: ") + std::strerror(errno));
        if (pid_ == 0) {
            if (chdir(dir.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~pty_program() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    pty_program(const pty_program&) = delete;
    pty_program& operator=(const pty_program&) = delete;

    // Every byte the program writes from now until it has been quiet for quiet_ms; the first
    // may take up to first_ms.
    std::string answer(int first_ms = 5000) {
        std::string got;
        for (int wait = first_ms;; wait = quiet_ms) {
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, wait) <= 0) return got;
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    std::string press(const std::string& key) {
        write_fully(master_, key.data(), key.size());
        return answer();
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

// What the terminal sends for the keys, its keypad in application mode as axt asks.
const std::string down_key = "\x1bOB";
const std::string home_key = "\x1bOH";

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = testing_support::make_temp_dir();
    testing_support::write_file(dir + "/club.txt",
                                testing_support::read_file(std::string(AXT_SOURCE_DIR) + "/samples/club.txt"));

    pty_program axt(dir, {"club.txt"});
    const std::string first = axt.answer(30000);
    if (first.find("CLUB.TXT") == std::string::npos)
        bench_app::fail("the main screen never came:\n" + first);

    std::vector<double> down, digit;
    std::size_t first_screen = first.size();
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 8; ++i) down.push_back(static_cast<double>(axt.press(down_key).size()));
        axt.press(home_key);
        if (axt.press("\r").find("Channel Number: 000") == std::string::npos)
            bench_app::fail("Enter on channel 000 opened no edit panel");
        for (char c : std::string("1465"))
            digit.push_back(static_cast<double>(axt.press(std::string(1, c)).size()));
        axt.press("\x1b");
    }

    const std::string of = ", median of " + std::to_string(down.size());
    bench_app::figure("main screen at the start", static_cast<double>(first_screen), "%.0f", "bytes");
    bench_app::figure("Down in the list" + of, bench_app::median(down), "%.1f", "bytes");
    bench_app::figure("digit in the frequency field, median of " + std::to_string(digit.size()),
                      bench_app::median(digit), "%.1f", "bytes");
    return 0;
}
