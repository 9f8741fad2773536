// A channel file loads whole or not at all, and never takes the name of a file it refused.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "axt/axt.h"

static const std::string input_path = "/tmp/axt-fuzz-" + std::to_string(getpid()) + ".chn";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (FILE* f = std::fopen(input_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::strcpy(axt::filename, "PREVIOUS");
    axt::is_saved = 1;
    axt::open_file(input_path.c_str());
    const bool renamed = std::strcmp(axt::filename, "PREVIOUS") != 0;
    if (axt::is_saved != 1) __builtin_trap();
    if (!renamed && !axt::is_blank_channel_list()) __builtin_trap();  // refused, rows kept
    return 0;
}
