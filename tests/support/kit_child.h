// Running a piece of the screen kit, or of a module drawing with it, in a child process over the
// scripted terminal.
//
// The child starts the scripted back end with the given key script, brings the kit up in
// colour, runs the body, appends a last screen dump and ends. Every run is its own process,
// so each test gets a fresh terminal, kit state and key script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "tests/support/script_run.h"

namespace kit_testing {

struct child_result {
    int status = -1;  // exit status, or 128 + signal
    std::vector<testing_support::screen_dump> dumps;
    std::string log;  // what the body wrote into its log
    std::string err;  // the child's standard error
    color_table colours{};  // the colour table the kit chose in the child
    const testing_support::screen_dump& last() const;
};

// body runs in the child with the kit started; it reports through its log (the child cannot
// use the test framework's assertions). The last dump is the screen after the body.
child_result run_kit(const std::string& keys, const std::function<void(std::string& log)>& body);

// Each screen cell's attribute over a stretch of a row, as two-digit hex values.
std::string attrs(const testing_support::screen_dump& d, int row, int col, int len);

}  // namespace kit_testing
