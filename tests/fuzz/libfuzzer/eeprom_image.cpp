// Radio images: whatever the simulated radio's memory holds, reading the information block
// and every channel ends with a defined table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"
#include "tests/fuzz/libfuzzer/scratch.h"

static const std::string image_path = scratch_folder() + "radio.bin";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    monotonic_use_virtual(true);
    // The first byte picks a capacity the radio can have; the rest is the memory from the
    // information block on, where the records live, erased (0xFF) where the input ends.
    if (size == 0) return 0;
    std::string image(1024 + 256 * (data[0] % 5), '\xFF');
    for (std::size_t i = 1; i < size && 0x300 + i - 1 < image.size(); ++i)
        image[0x300 + i - 1] = static_cast<char>(data[i]);
    put_file(image_path, image.data(), image.size());
    axt::release_port();
    bind_printer_port(1, "AXT_LPT1", "sim:" + image_path + ",readonly");
    axt::printer_port = 1;
    monotonic_virtual_spins(true);  // many transfers: the bus waits pass at once
    axt::new_channel_list();
    axt::set_port();
    if (axt::port != 0 && axt::parse_info_block()) {
        if (axt::max_channel > 100) __builtin_trap();
        for (int n = 0; n < axt::max_channel; ++n)
            if (!axt::read_channel(n)) break;
    }
    axt::release_port();
    return 0;
}
