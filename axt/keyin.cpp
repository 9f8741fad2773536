// The two BIOS routines of field entry: the extended keyboard read and the cursor shape.
#include "axt/axt.h"
#include "axt/keyin.h"

#include "platform/pc/pc.h"

namespace axt {

// The extended read, so the separate cursor block arrives with 0xE0 as character code.
std::uint16_t GETKEY() { return bios_read_key(); }

std::uint16_t GET_CURSOR() { return bios_cursor_shape(); }

}  // namespace axt
