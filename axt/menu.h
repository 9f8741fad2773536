// The menu bar, its pull-downs and the option panels.
#pragma once

namespace axt {

int dialog_file_menu();
int dialog_radio_menu();
int dialog_options_menu();
int dialog_help_menu();
int dialog_menu_bar(int item);
int menu_system(int item);

void printer_port_panel();
void lcd_display_panel();
void write_protect_panel();

}  // namespace axt
