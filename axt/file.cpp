#include "axt/axt.h"

namespace axt {

int new_lcd_display = 1;
int new_write_protect = 1;
history_record filename_history;

int save_it() { return 0; }
int parse_header(dos_text_reader&) { return 0; }
int diagnostic_error(const char*, int) { return 0; }
void open_file(const char*) {}
void save_file() {}
void saveas_file() {}
void update_title() {}
int is_directory(const char*) { return 0; }

}  // namespace axt
