// The menu bar, its pull-downs and the option panels.
#pragma once

namespace axt {

int dialog_file_menu();
int dialog_radio_menu();
int dialog_options_menu();
int dialog_help_menu();
int dialog_menu_bar(int item);
int menu_system(int item);
// Registers the titles of the menu bar with the top layer of clicks: a click on one opens its
// menu (as Alt and its letter) or, while a menu is open, moves to it (as Left or Right).
void click_menu_bar_titles();

void printer_port_panel();
void lcd_display_panel();
void write_protect_panel();

}  // namespace axt
