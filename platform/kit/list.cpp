#include "platform/kit/kit.h"

list_handle create_list(const dialog_handle&, int, int, int, int,
                        std::function<std::string_view(int)>, int, int*, int*, const char*) {
    return nullptr;
}
std::uint16_t dialog_list(list_handle&) { return 0x011B; }
void remove_list(list_handle& l) { l.reset(); }
