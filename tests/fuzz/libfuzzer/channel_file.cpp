// A channel file loads whole or not at all, and never takes the name of a file it refused.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "axt/axt.h"
#include "tests/fuzz/libfuzzer/scratch.h"

static const std::string input_path = scratch_folder() + "input.chn";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    put_file(input_path, data, size);
    std::strcpy(axt::filename, "PREVIOUS");
    axt::is_saved = 1;
    axt::open_file(input_path.c_str());
    const bool renamed = std::strcmp(axt::filename, "PREVIOUS") != 0;
    if (axt::is_saved != 1) __builtin_trap();
    if (!renamed && !axt::is_blank_channel_list()) __builtin_trap();  // refused, rows kept
    return 0;
}
