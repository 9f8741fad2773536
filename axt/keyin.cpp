// The two BIOS routines of field entry: the extended keyboard read and the cursor shape.
#include "axt/axt.h"
#include "axt/keyin.h"

#include "platform/kit/kit.h"
#include "platform/pc/pc.h"

namespace axt {

// The extended read, so the separate cursor block arrives with 0xE0 as character code; through
// the kit's read, so that a click reaches a field as the keys it stands for.
std::uint16_t GETKEY() { return my_getch(); }

std::uint16_t GET_CURSOR() { return bios_cursor_shape(); }

}  // namespace axt
