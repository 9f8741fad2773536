// Channel plans that travel: a table and the two radio options apart from the program's own,
// as CHIRP CSV files, radio images and channel files carry them, and the faults found while
// reading one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"

namespace axt {

struct channel_plan {
    std::array<channel_row, channel_count> rows{};
    int lcd_display = 1;    // 1 channel display, 2 frequency display
    int write_protect = 1;  // 1 protection on, 2 off
};

// 200 blank rows and the options a new table starts with.
channel_plan blank_plan();
// The program's table and options, and back.
channel_plan current_plan();
void install_plan(const channel_plan& plan);

// One fault of something read: its line (0 for the file as a whole), the column it lies in
// (empty for the row or the file), and the message.
struct plan_fault {
    int line = 0;
    std::string column;
    std::string message;
};
// "Line 7, Frequency: Range: ..." as the operator reads it; a fault of the whole file is its
// message alone.
std::string fault_text(const plan_fault& fault);

// The faults of one file: the first few whole, in file order, and how many there were in
// all, so that a file of millions of bad lines is reported in the memory of a few.
struct fault_list {
    static constexpr std::size_t kept = 10;
    std::vector<plan_fault> first;  // at most `kept`
    std::size_t total = 0;

    void add(plan_fault fault);
    bool empty() const { return total == 0; }
    // Whether another fault would be kept, so the caller can spare building its message.
    bool keeps_more() const { return first.size() < kept; }
};

// A value a file gives that the table takes without keeping it (a channel name, narrow FM
// taken as FM): the column and what became of it, why, and how many lines gave one.
struct plan_notice {
    std::string what;    // "Name not kept", "Mode NFM taken as FM"
    std::string reason;  // "the radio has no channel names"
    int lines = 0;
};
// "Name not kept on 12 lines (the radio has no channel names)", short enough for the error
// box at any count of lines a file can hold.
std::string notice_text(const plan_notice& notice);

// What reading a file found. The plan read is to be used only when there is no fault; the
// notices are those of a file without faults.
struct plan_reading {
    fault_list faults;
    std::vector<plan_notice> notices;
    bool refused() const { return !faults.empty(); }
};

// What a file holds, from its name and its first bytes: a radio image by its name (.bin as
// raw bytes, .hex as Intel HEX), a CHIRP CSV file by its header, else a channel file.
enum class plan_kind { channel_file, chirp_csv, radio_image };
plan_kind kind_of_plan(std::string_view name, std::string_view bytes);

// Reads a CHIRP CSV file or a radio image (kind) into plan: an image gives the table and
// both options, a CSV file the table alone (the options stay as the caller set them). plan
// is changed only when there is no fault. No message names the file: the one who shows it
// puts the name before it.
plan_reading import_plan(plan_kind kind, std::string_view name, std::string_view bytes,
                         channel_plan& plan);

// A file name without its folders, for messages that must fit one line.
std::string base_name(std::string_view name);

// Whether two texts are equal, or name ends in suffix, with A-Z and a-z alike: how names
// and the words inside files are matched.
bool same_ignoring_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_case(std::string_view name, std::string_view suffix);

}  // namespace axt
