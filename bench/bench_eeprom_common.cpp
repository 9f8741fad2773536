/*
 * Sets up process-wide state for a benchmark, namely the delay calibration, printer port 1 and the
 * scripted terminal, so its calls belong before the timed work.
 */
#include "bench/bench_eeprom_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "axt/main.h"
#include "platform/kit/kit.h"
#include "platform/pc/pc.h"
#include "platform/term/term.h"
#include "tests/support/radio_files.h"

namespace bench_support {

void calibrate(const std::string& dir) {
    // clock.dat is a relative name, so the directory stays changed until clock_call is done, then
    // goes back.
    const std::string here = dos_getcwd();
    dos_chdir(dir);
    dos_run_to_file(std::string(AXT_PROGRAM_DIR) + "calibra", "clock.dat");
    axt::clock_call();
    dos_chdir(here);
}

void attach_radio(const std::string& path, int size) {
    // The temporary stream closes at the end of this statement, so the image is complete before
    // the port is bound to it.
    std::ofstream(path, std::ios::binary) << testing_support::fresh_radio_image(size);
    axt::release_port();
    bind_printer_port(1, "AXT_LPT1", "sim:" + path);
    axt::printer_port = 1;
    axt::set_port();
}

void start_screen(const std::string& dir) {
    std::string script;
    // One key a line; the script is finite, at 1000 Enters for the whole process.
    for (int i = 0; i < 1000; ++i) script += "Enter\n";
    std::ofstream(dir + "/keys") << script;
    setenv("AXT_KEYS", (dir + "/keys").c_str(), 1);
    setenv("AXT_DUMP", (dir + "/dump").c_str(), 1);
    term_open();
    init_pcua(2);
}

}  // namespace bench_support
