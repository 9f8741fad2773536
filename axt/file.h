// Channel files and the file commands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "platform/kit/kit.h"
#include "platform/pc/pc.h"

namespace axt {

struct channel_plan;

extern int new_lcd_display;
extern int new_write_protect;
extern history_record filename_history;

int save_it();
// The channel file that holds the table exactly as it is (read or saved since its last
// change), as the program names it on disk; empty for an untitled, imported or changed table.
std::string saved_table_file();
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
// The table and the two options as a channel file holds them, "\n" ending each line (Save
// writes each as CR LF).
std::string channel_file_text();
std::string channel_file_text(const channel_plan& plan);

// One channel's values as the columns of a channel line hold them: the receive frequency
// MMM.KKKK, the offset sMM.KKKK, the mode ("None", "Tone", "T/TSQ") and the tone (" 88.5",
// "None " with the mode None).
struct channel_texts {
    std::string receive, offset, mode, tone;
};
enum class channel_field { receive, offset, combination, mode, tone };
// What the reader finds wrong with them: the value (combination: the receive frequency with
// the offset) and the fault's name as its message gives it before the line ("Bad Offset").
struct value_fault {
    channel_field field;
    std::string message;
};
// The values judged as the reader judges a channel line, by the same checks in the same
// order: nothing, with row holding the channel of that number as the reader puts it into the
// table, or the first fault.
std::optional<value_fault> judge_channel_values(int number, const channel_texts& texts,
                                                channel_row& row);

// How a file is put on disk: text turns each "\n" into CR LF, bytes go as they are.
enum class file_form { text, bytes };
// Why a save did not happen: the text of the error box Save shows, and the reason the
// system gave ("Permission denied", "a FIFO, not a regular file").
struct save_fault {
    const char* message = "";
    std::string reason;
};
// These contents as the file `name`, whole or not at all, as Save writes a channel file:
// only a regular file is replaced, a link is followed and kept, the file keeps its mode,
// owner and links, a file the user may not write is refused, and a signal waits until the
// file is whole. False with the fault, nothing shown; identity, when given, is the file's
// as the save left it.
bool save_whole_file(const std::string& name, std::string_view contents, file_form form,
                     save_fault& fault, std::optional<dos_file_identity>* identity = nullptr);
// What the channel file reader says of a filled row ("Illegal Frequency/Offset Combination",
// without the line), so that a table from elsewhere is only ever saved as a file that reads
// back; empty for a row it takes, or a blank one.
std::string channel_row_fault(const channel_row& row);
// What the reader says of each filled row it would refuse, naming the channel ("Illegal
// Frequency/Offset Combination; Channel 3"), in channel order; empty when it takes them all.
std::vector<std::string> channel_table_faults(const std::array<channel_row, channel_count>& rows);
int parse_header(dos_text_reader& fp);
// One of the program's messages with its one number (a line or a channel) in it, as
// diagnostic_error shows it.
std::string with_number(const char* format, int value);
int diagnostic_error(const char* msg, int value);
void open_file(const char* file);
void save_file();
void saveas_file();
void update_title();
int is_directory(const char* path);

}  // namespace axt
