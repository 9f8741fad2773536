// Start-up, the main screen and the main loop.
#pragma once

#include "platform/kit/kit.h"

namespace axt {

extern dialog_handle channel_handle;  // the main dialog, while run_app runs
extern list_handle list_handle_main;  // its list box

int main(int argc, char** argv);
void clock_call();
const char* default_dir(const char* name);
int are_you_sure_dialog();
void update_status();
void run_app(const char* file);
void display_menu_bar();
void display_status_line();
void heading();
void status();

}  // namespace axt
