#include "axt/axt.h"

namespace axt {

std::uint16_t GETKEY() { return 0x011B; }
std::uint16_t GET_CURSOR() { return 0x0607; }

}  // namespace axt
