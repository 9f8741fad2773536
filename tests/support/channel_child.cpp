/*
 * Forks a child that runs the caller's body on the scripted terminal, and gathers what it leaves
 * in a temporary directory. The keys go in through one file written before the fork. The body's
 * string and the screen dumps come back through two others, which the parent reads after waitpid
 * has returned.
 */
#include "tests/support/channel_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/kit/kit.h"

namespace channel_child {

const testing_support::screen_dump& child_result::last() const {
    if (dumps.empty()) {
        // Static, because the function returns a reference that has to outlive the call.
        static const testing_support::screen_dump none;
        ADD_FAILURE() << "the child left no screen dump (status " << status << ")";
        return none;
    }
    return dumps.back();
}

child_result run_with_keys(const std::string& keys, const std::function<std::string()>& body,
                           int timeout_seconds) {
    const std::string dir = testing_support::make_temp_dir();
    const std::string key_file = dir + "/keys", dump_file = dir + "/dump",
                      value_file = dir + "/value";
    testing_support::write_file(key_file, keys);

    const pid_t pid = fork();
    if (pid == 0) {
        // The default action of SIGALRM ends a hung child, which the parent then reports as 128
        // plus the signal number.
        alarm(static_cast<unsigned>(timeout_seconds));
        setenv("AXT_KEYS", key_file.c_str(), 1);
        setenv("AXT_DUMP", dump_file.c_str(), 1);
        init_pcua(2, 0);
        const std::string value = body();
        term_dump();
        std::ofstream(value_file, std::ios::binary) << value;
        term_close();
        // Leaves without running the exit handlers and static destructors that fork copied from
        // the test process.
        std::_Exit(0);
    }
    child_result result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A child that died early may not have written its files; value and dumps then stay empty.
    if (testing_support::file_exists(value_file))
        result.value = testing_support::read_file(value_file);
    if (testing_support::file_exists(dump_file))
        result.dumps = testing_support::parse_dumps(testing_support::read_file(dump_file));
    return result;
}

}  // namespace channel_child
