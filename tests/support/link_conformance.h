// The transfer cases every back end that reaches a radio must pass, in one table: each runs
// the EEPROM module's transfers on LPT1 bound to a port of the back end, which a rig of that
// back end arranges. The normal tests run them on the simulated radio, the kernel test on
// i2c-dev; neither needs gtest, so the guest runs them as they are.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// What a back end's test arranges for a case. Every description is for LPT1; an empty one
// says the back end cannot be brought into that state, and the case is not run there.
struct conformance_rig {
    std::string name;
    // A port on a radio whose 2 KiB memory is image; bit b of missing_blocks set: the 256-byte
    // block b does not answer.
    std::function<std::string(const std::string& image, unsigned missing_blocks)> radio;
    // A port on a radio of memory image that answers its first `starts` transactions, then
    // nothing more, as when the cable comes off.
    std::function<std::string(const std::string& image, unsigned starts)> radio_that_stops;
    // The radio's memory as it now stands, read past the link under test.
    std::function<std::string()> memory;
    // The file another program locks to hold the port the last description named.
    std::function<std::string()> lock_path;
};

// A case begins with no port open, and may leave LPT1 open when it ends.
struct conformance_case {
    const char* name;
    // Empty when the back end behaved; else what it did wrong. "cannot arrange" when the rig
    // cannot bring the back end into the case's state.
    std::function<std::string(const conformance_rig& rig)> run;
};
extern const std::vector<conformance_case> conformance_cases;
constexpr const char* cannot_arrange = "cannot arrange";

}  // namespace testing_support
