// A channel file loads whole or not at all, and never takes the name of a file it refused;
// a file of another kind is taken in whole, untitled, or not at all.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/file.h"
#include "tests/fuzz/libfuzzer/scratch.h"

static const std::string input_path = scratch_folder() + "input.chn";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    put_file(input_path, data, size);
    axt::new_channel_list();
    std::strcpy(axt::filename, "PREVIOUS");
    axt::is_saved = 1;
    axt::open_file(input_path.c_str());
    // Loaded whole under its own name and saved; taken in (a CHIRP CSV file or a radio image)
    // as an untitled, unsaved table; or refused, with the name, the saved state and the blank
    // table as they were.
    const bool refused = std::strcmp(axt::filename, "PREVIOUS") == 0;
    const bool taken_in = std::strcmp(axt::filename, "UNTITLED") == 0;
    if (axt::is_saved != (taken_in ? 0 : 1)) __builtin_trap();
    if (refused && !axt::is_blank_channel_list()) __builtin_trap();
    return 0;
}
