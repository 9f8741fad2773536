// The scripted terminal inside a test process, for calling the radio commands directly.
#pragma once

#include <vector>

#include "tests/support/script_run.h"

namespace testing_support {

// Starts the scripted back end and the kit once per process. Every key read answers
// Enter and first dumps the screen, so each message box the code shows lands in a dump.
void start_inprocess_screen();
// The dumps appended since the last call.
std::vector<screen_dump> take_new_dumps();
// The texts of the screens dumped since the last call, joined (for finding a message).
std::string new_screens_text();

}  // namespace testing_support
