// What the EEPROM benchmarks share: the start-up calibration, a simulated radio on LPT1 and
// the scripted screen for the commands.
#pragma once

#include <string>

namespace bench_support {

// Runs calibra into clock.dat there and sets delay_time from it, as axt does at start.
void calibrate(const std::string& dir);
// A factory-fresh simulated radio of size bytes on LPT1, chosen with set_port.
void attach_radio(const std::string& path, int size);
// The scripted terminal and the kit, answering every key read with Enter.
void start_screen(const std::string& dir);

}  // namespace bench_support
