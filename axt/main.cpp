#include "axt/axt.h"

namespace axt {

char filename[81] = "UNTITLED";
char filespec[10] = "*.*";
int is_saved = 1;
int printer_port = 1;
int lcd_display = 1;
int write_protect = 1;
int channel_start = 1;
int channel_select = 1;
char program_dir[80];
char default_path[80];
std::uint32_t delay_time = 1;
dialog_handle channel_handle;
list_handle list_handle_main;

int main(int, char**) { return 0; }
void clock_call() {}
const char* default_dir(const char* name) { return name; }
int are_you_sure_dialog() { return 1; }
void update_status() {}
void run_app(const char*) {}
void display_menu_bar() {}
void display_status_line() {}
void heading() {}
void status() {}

}  // namespace axt
