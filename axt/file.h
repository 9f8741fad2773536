// Channel files and the file commands.
#pragma once

#include <string>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/pc/pc.h"

namespace axt {

extern int new_lcd_display;
extern int new_write_protect;
extern history_record filename_history;

int save_it();
// The two option lines that open a channel file, each ending in "\n".
std::string option_lines();
// The table and the two options from a channel file, all or nothing: on any fault the
// table is blank, the message shown, and 0 returned. Nothing on the screen changes.
int read_channel_file(const std::string& name);
// The table and the two options as a channel file, through a temporary file and a rename;
// 0 after the message was shown.
int write_channel_file(const std::string& name);
// These bytes as a file, as a channel file is written (temporary file, rename, a signal held
// until it is whole); 0 after the message.
int write_whole_file(const std::string& name, std::string_view bytes);
int parse_header(dos_text_reader& fp);
int diagnostic_error(const char* msg, int value);
void open_file(const char* file);
void save_file();
void saveas_file();
void update_title();
int is_directory(const char* path);

}  // namespace axt
