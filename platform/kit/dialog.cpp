#include "platform/kit/kit.h"

dialog_handle create_dialog(int, int, int, int, std::string_view, const std::uint16_t*, int) {
    return nullptr;
}
void remove_dialog(dialog_handle& d) { d.reset(); }
void put_dialog(const dialog_handle&, int, int, std::string_view) {}
void printf_dialog(const dialog_handle&, int, int, const char*, ...) {}
const std::vector<std::uint16_t>& critical_keys() { static std::vector<std::uint16_t> k; return k; }
bool is_critical(std::uint16_t) { return false; }
