// The two small BIOS services of field entry.
#pragma once

#include <cstdint>

namespace axt {

std::uint16_t GETKEY();      // next key word, waiting for it
std::uint16_t GET_CURSOR();  // cursor shape: start line high byte, end line low byte

}  // namespace axt
