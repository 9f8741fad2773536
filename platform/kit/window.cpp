#include "platform/kit/kit.h"

window_handle create_window(int, int, int, int, std::uint8_t, std::uint8_t, std::uint8_t,
                            std::string_view, int, int, int, int, int) { return nullptr; }
void remove_window(window_handle& w) { w.reset(); }
