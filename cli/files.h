// axt-cli's files: the tables and images its commands read and write, through the routines
// axt's Open and Save use.
#pragma once

#include <string>
#include <string_view>

#include "axt/file.h"
#include "axt/plan.h"
#include "cli/cli.h"

namespace cli {

// What a command does with values a CSV file gives that the table does not keep: says so
// and goes on, or (--strict) refuses the file.
enum class losses { noted, refused };
// Which of the two a command's --strict asks for.
losses losses_of(const arguments& args);

// The table and options from a channel file, a CHIRP CSV file or a radio image, told apart
// as axt's Open tells them (the kind it was, where asked); false after the messages.
bool load_table(const std::string& name, losses taken = losses::noted,
                axt::plan_kind* kind = nullptr);

// A message about a file the command reads or writes: its path (its control characters
// written out), then the text, and, when the path names nothing, the file that differs from
// it only in case.
void file_message(const std::string& name, std::string_view text);
// "; NAME differs only in case" for a path that names nothing beside a file or folder that
// differs from it only in case; else empty.
std::string case_twin_note(const std::string& name);

// A file a command writes, through the routine axt's Save writes with; false after the
// message naming the file, the text of Save's error box and the reason.
bool save_output(const std::string& path, std::string_view contents, axt::file_form form);

// A table that no record holds exactly is refused before the radio is touched, naming the
// file and the first channel a Write would alter; false after the message.
bool table_held_exactly(const std::string& file);

}  // namespace cli
