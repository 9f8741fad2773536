// AXT.CFG: any first line leaves a printer port of 1 to 3.
#include <cstdint>
#include <string>

#include "axt/axt.h"
#include "axt/main.h"
#include "platform/pc/pc.h"
#include "tests/fuzz/libfuzzer/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The program reads AXT.CFG from its own folder, as it does at start-up; the file goes
    // when the run ends.
    static const std::string config = [] {
        axt::init_program_dir();
        const std::string path = dos_program_dir() + "AXT.CFG";
        remove_at_exit(path);
        return path;
    }();
    put_file(config, data, size);
    axt::printer_port = 1;
    axt::status();
    if (axt::printer_port < 1 || axt::printer_port > 3) __builtin_trap();
    return 0;
}
