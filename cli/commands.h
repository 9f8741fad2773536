// axt-cli's commands, one function each, as the command table in cli.cpp calls them: 0 or the
// exit status after the messages.
#pragma once

#include <string>

#include "cli/cli.h"

namespace cli {

// The radio commands (radio_commands.cpp).
int command_info(const arguments& args);
int command_read(const arguments& args);
int command_write(const arguments& args);
int command_verify(const arguments& args);
int command_backup(const arguments& args);
int command_restore(const arguments& args);

// One plan into many radios, a worker on each port (program.cpp).
int command_program(const arguments& args);

// The file commands (files.cpp).
int command_list(const arguments& args);
int command_export(const arguments& args);
int command_import(const arguments& args);
int command_image(const arguments& args);

// The plan commands (plans.cpp).
int command_check(const arguments& args);
int command_diff(const arguments& args);

// The commands of the workshop's records (log_commands.cpp).
int command_fingerprint(const arguments& args);
int command_log(const arguments& args);
int command_backups(const arguments& args);

// The printed sheet (sheet_command.cpp).
int command_sheet(const arguments& args);

// The editing commands (edit_commands.cpp), and the FIELD=VALUE words set takes, as the
// completion offers them ("receive= offset= mode=None ...").
int command_merge(const arguments& args);
int command_sort(const arguments& args);
int command_move(const arguments& args);
int command_set(const arguments& args);
int command_blank(const arguments& args);
std::string set_field_words();

}  // namespace cli
