#include "axt/axt.h"

namespace axt {

std::uint16_t dialog_string_ada(string_handle&) { return 0x011B; }
unsigned char is_member_string_char(std::uint16_t*) { return 0; }
unsigned char is_alt_key(std::uint16_t) { return 0; }

}  // namespace axt
