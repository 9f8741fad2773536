// Start-up, the main screen and the main loop.
#pragma once

#include <string>
#include <string_view>

#include "platform/kit/kit.h"

namespace axt {

extern dialog_handle channel_handle;  // the main dialog, while run_app runs
extern list_handle list_handle_main;  // its list box

int main(int argc, char** argv);
// The version both programs report for --version.
constexpr std::string_view program_version = "1.00";
void clock_call();
// Sets delay_time from a report of calibra in the file named.
enum class clock_report { read, not_open, empty };
clock_report calibrate_from_report(const std::string& report);
// program_dir from the folder of the running program.
void init_program_dir();
const char* default_dir(const char* name);
int are_you_sure_dialog();
void update_status();
void run_app(const char* file);
void display_menu_bar();
void display_status_line();
void heading();
void status();
// The heading above the rows of the channel list.
constexpr std::string_view channel_list_heading =
    " Channel \xB3 Frequency \xB3  Offset  \xB3 CTCSS \xB3 Tone  ";

}  // namespace axt
