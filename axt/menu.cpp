#include "axt/axt.h"

namespace axt {

int dialog_file_menu() { return -1; }
int dialog_radio_menu() { return -1; }
int dialog_options_menu() { return -1; }
int dialog_help_menu() { return -1; }
int dialog_menu_bar(int) { return -1; }
int menu_system(int) { return 1; }
void printer_port_panel() {}
void lcd_display_panel() {}
void write_protect_panel() {}

}  // namespace axt
