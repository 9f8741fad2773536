#include "axt/axt.h"

namespace axt {

void select_menu_item(int, int, int) {}
void put_menu_item(int, int, int, const char*, const char*) {}
window_handle create_menu(int, int, int, int, const menu_handle*, int) { return nullptr; }
void put_menu_status_line(const char*) {}
int dialog_selector(const menu_handle*, int, int, const char*) { return -1; }

}  // namespace axt
