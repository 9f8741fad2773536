// Key scripts and terminal input bytes: parsed or refused, never a crash.
#include <cstdint>
#include <string_view>

#include "platform/term/term_inner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    parsed_script script = parse_key_script(text);
    // A refused script names its fault and yields no keys to act on.
    if (!script.error.empty() && script.error.find_first_not_of(' ') == std::string::npos) __builtin_trap();

    std::size_t at = 0;
    key_decoder decoder;
    decoder.read = [&](int) { return at < size ? static_cast<int>(data[at++]) : -1; };
    for (int keys = 0; keys <= static_cast<int>(size) && (at < size || decoder_has_pending(decoder)); ++keys)
        (void)decode_key(decoder);
    return 0;
}
