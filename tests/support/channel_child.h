// Runs a piece of the program in a child process on the scripted terminal back end, so each
// case gets its own key script, screen and module state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

namespace channel_child {

struct child_result {
    int status = -1;       // exit status of the child, or 128 + signal
    std::string value;     // what the body returned
    std::vector<testing_support::screen_dump> dumps;  // {dump} tokens, then the last screen
    const testing_support::screen_dump& last() const;
};

// Opens the scripted back end with the key script, starts the kit, runs body and dumps the
// screen it leaves. A child that outlives timeout_seconds is killed.
child_result run_with_keys(const std::string& keys, const std::function<std::string()>& body,
                           int timeout_seconds = 30);

}  // namespace channel_child
