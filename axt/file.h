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
// The message for a file that cannot be opened for reading, whatever the reason.
inline constexpr const char* cannot_open_message = "File Not Found or Cannot Open File";
// What kept a channel file from being read: the error box's text, and, for a file that could
// not be read at all, why (read.reason empty otherwise).
struct channel_file_fault {
    std::string message;
    dos_read_fault read;
};
// The table and the two options from a channel file, all or nothing: on any fault the
// table is blank, fault says why, and 0 is returned. Nothing is shown.
int load_channel_file(const std::string& name, channel_file_fault& fault);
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
