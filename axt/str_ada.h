// Fixed-width entry of frequency and offset texts.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

namespace axt {

std::uint16_t dialog_string_ada(string_handle& string_handle_ptr);
unsigned char is_member_string_char(std::uint16_t* data);
unsigned char is_alt_key(std::uint16_t key);

}  // namespace axt
