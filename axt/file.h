// Channel files and the file commands.
#pragma once

#include "platform/kit/kit.h"
#include "platform/pc/pc.h"

namespace axt {

extern int new_lcd_display;
extern int new_write_protect;
extern history_record filename_history;

int save_it();
int parse_header(dos_text_reader& fp);
int diagnostic_error(const char* msg, int value);
void open_file(const char* file);
void save_file();
void saveas_file();
void update_title();
int is_directory(const char* filename);

}  // namespace axt
