// AXT.CFG: any first line leaves a printer port of 1 to 3.
#include <cstdint>
#include <cstdio>
#include <string>

#include "axt/axt.h"
#include "platform/pc/pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string dir = dos_program_dir();
        std::snprintf(axt::program_dir, sizeof axt::program_dir, "%s", dir.c_str());
        return dir;
    }();
    if (FILE* f = std::fopen((folder + "AXT.CFG").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    axt::printer_port = 1;
    axt::status();
    if (axt::printer_port < 1 || axt::printer_port > 3) __builtin_trap();
    return 0;
}
