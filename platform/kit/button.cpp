#include "platform/kit/kit.h"

button_handle create_button(const dialog_handle&, int, int, std::string_view) { return nullptr; }
std::uint16_t dialog_button(button_handle&) { return 0x011B; }
void remove_button(button_handle& b) { b.reset(); }
