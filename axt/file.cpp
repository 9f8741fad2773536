// FILE: the channel file, its writer and its all-or-nothing reader, and the open, save and
// save-as commands around them.
#include "axt/axt.h"
#include "axt/file.h"
#include "axt/channel.h"
#include "axt/main.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "axt/plan.h"
#include "platform/kit/kit.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/keys.h"

namespace axt {

int new_lcd_display = 1;
int new_write_protect = 1;
history_record filename_history;

std::string with_number(const char* format, int value) {
    std::array<char, 128> text{};
    // The format is one of the program's own messages, each with a single number in it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text.data(), text.size(), format, value);
#pragma GCC diagnostic pop
    return text.data();
}

namespace {

constexpr std::string_view lcd_label = "LCD Display: ";
constexpr std::string_view protect_label = "Protect: ";
constexpr std::string_view heading_line =
    "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS";
// A blank row from column 5 on: what a blank channel's line holds after its number.
constexpr std::string_view blank_tail = "   \xB3           \xB3          \xB3       \xB3      ";
constexpr const char* blank_row_format =
    "  %3.3d   \xB3           \xB3          \xB3       \xB3      ";

constexpr std::string_view help_line_text =
    " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

// The reader takes the file in pieces of at most 79 characters, each one line.
constexpr int piece_size = 80;
using piece = std::array<char, piece_size>;

constexpr int name_capacity = 80;    // characters of filename without its NUL
constexpr int pattern_capacity = 9;  // characters of filespec without its NUL

constexpr const char* untitled_name = "UNTITLED";
constexpr const char* not_axt_file_message = "File Is Not An AXT Type File";
// Of a fault list, the most an error box shows before it says how many more there are.
constexpr std::size_t faults_shown = 4;

// Set while the table came from a CHIRP CSV file or a radio image and has not been given a
// name since: the operator names it before the first save, so no save lands on that file.
bool imported_unnamed = false;

constexpr int title_row = 1;
constexpr int title_col = 1;
constexpr int title_height = 12;
constexpr int title_width = 50;

bool begins_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A piece as the checks see it: up to its NUL, without its line end.
std::string_view line_text(const piece& p) {
    std::string_view text(p.data(), strnlen(p.data(), p.size()));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

void upper_case(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void copy_text(char* dest, std::size_t capacity, std::string_view text) {
    std::size_t n = std::min(text.size(), capacity);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// ---- the field help line on row 24 -----------------------------------------------------

screen_save put_field_help_line() {
    screen_save saved = get_screen(24, 0, 1, 80);
    put_area(24, 0, 1, 80, 3, ' ', color_data.menu_text_color);
    put_text(24, 0, help_line_text, color_data.menu_text_color, color_data.menu_bold_color);
    return saved;
}

// ---- reading ------------------------------------------------------------------------------

// A header line of a label and one of two values, only their beginnings compared: 1 for the
// first value, 2 for the second, 0 for neither or no line.
int header_choice(dos_text_reader& fp, std::string_view label, std::string_view first,
                  std::string_view second) {
    piece p{};
    if (!fp.gets(p.data(), piece_size)) return 0;
    std::string_view text = line_text(p);
    if (!begins_with(text, label)) return 0;
    text.remove_prefix(label.size());
    if (begins_with(text, first)) return 1;
    if (begins_with(text, second)) return 2;
    return 0;
}

// The four header lines: the two options into new_lcd_display and new_write_protect, line
// 3 not looked at, line 4 beginning with the heading. False, the file closed, when they are
// not so.
bool header_read(dos_text_reader& fp) {
    const int lcd = header_choice(fp, lcd_label, "Channel", "Frequency");
    if (lcd) new_lcd_display = lcd;
    const int protect = lcd ? header_choice(fp, protect_label, "Yes", "No") : 0;
    if (protect) new_write_protect = protect;
    piece p{};
    const bool ok = protect && fp.gets(p.data(), piece_size) && fp.gets(p.data(), piece_size) &&
                    begins_with(line_text(p), heading_line);
    if (!ok) fp.close();
    return ok;
}

enum class line_fault {
    none,
    channel_number,
    out_of_sequence,
    above_199,
    frequency,
    illegal_frequency,
    offset,
    combination,
    ctcss,
    tone,
};

const char* fault_message(line_fault fault) {
    switch (fault) {
        case line_fault::channel_number: return "Bad Channel Number; Line %d";
        case line_fault::out_of_sequence: return "Channels Found Out Of Sequence; Line %d";
        case line_fault::above_199: return "Channel Number Found Greater Than 199; Line %d";
        case line_fault::frequency: return "Bad Frequency; Line %d";
        case line_fault::illegal_frequency: return "Illegal Frequency; Line %d";
        case line_fault::offset: return "Bad Offset; Line %d";
        case line_fault::combination: return "Illegal Frequency/Offset Combination; Line %d";
        case line_fault::ctcss: return "Bad CTCSS; Line %d";
        case line_fault::tone: return "Bad Tone; Line %d";
        case line_fault::none: break;
    }
    return "";
}

// A fault's message without its line: "Bad Frequency".
std::string fault_name(line_fault fault) {
    const std::string_view message = fault_message(fault);
    return std::string(message.substr(0, message.find("; Line")));
}

// The digit run from column 2; a run too long for a 16-bit number stays above every channel.
int channel_number(std::string_view text) {
    int value = 0;
    for (std::size_t i = 2; i < text.size() && is_digit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), 32767);
    return value;
}

int digits_value(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

bool digits_at(std::string_view text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count), is_digit);
}

// The field's form MMM.KKKK (the last two digits known from its step code).
bool frequency_form(std::string_view f, int select) {
    return f.size() == 8 && digits_at(f, 0, 3) && f[3] == '.' && digits_at(f, 4, 4) && select != 0;
}

// sMM.KKKK. A blank sign with a non-zero value is what the edit panel keeps and what a radio
// record without a shift direction reads back as, so it is left to the combination rule.
bool offset_form(std::string_view o, int select) {
    return o.size() == 8 && (o[0] == ' ' || o[0] == '+' || o[0] == '-') && digits_at(o, 1, 2) &&
           o[3] == '.' && digits_at(o, 4, 4) && select != 0;
}

// Checks one channel line after channel last_ch; when it passes, its channel and its row as
// the table holds it.
line_fault check_channel_line(std::string_view text, int last_ch, int& ch, channel_row& row) {
    if (!digits_at(text, 2, 3)) return line_fault::channel_number;
    ch = channel_number(text);
    if (ch <= last_ch) return line_fault::out_of_sequence;
    if (ch > 199) return line_fault::above_199;
    if (text.substr(5) == blank_tail) {
        // Rebuilt from the number, so whatever stood in the unchecked columns 0-1 is dropped.
        std::snprintf(row.data(), row.size(), blank_row_format, ch);
        return line_fault::none;
    }

    // split_channel reads a full row; a short line's missing columns are blanks, which no
    // check below accepts where a character is required.
    std::array<char, row_length + 1> source{};
    copy_text(source.data(), row_length, text);
    std::array<char, 9> frequency{}, offset{};
    int frequency_select = 0, offset_select = 0, ctcss_select = 0, tone_select = 0;
    split_channel(source.data(), frequency.data(), frequency_select, offset.data(), offset_select,
                  ctcss_select, tone_select);
    const std::string_view f(frequency.data());
    const std::string_view o(offset.data());

    if (!frequency_form(f, frequency_select)) return line_fault::frequency;
    const auto mhz = static_cast<std::uint16_t>(digits_value(f.substr(0, 3)));
    const auto khz = static_cast<std::uint16_t>(digits_value(f.substr(4, 4)));
    if (!is_valid_frequency(mhz, khz)) return line_fault::illegal_frequency;
    if (!offset_form(o, offset_select)) return line_fault::offset;
    const auto off_mhz = static_cast<std::uint16_t>(digits_value(o.substr(1, 2)));
    const auto off_khz = static_cast<std::uint16_t>(digits_value(o.substr(4, 4)));
    if (!validate_both(mhz, khz, o[0], off_mhz, off_khz)) return line_fault::combination;
    if (ctcss_select == 0) return line_fault::ctcss;
    if (tone_select == 0) return line_fault::tone;

    merge_channel(row.data(), ch, frequency.data(), frequency_select, offset.data(), offset_select,
                  ctcss_select, tone_select);
    return line_fault::none;
}

// Checks one channel line and, when it passes, puts its row into the table.
line_fault take_channel_line(std::string_view text, int& last_ch) {
    int ch = 0;
    channel_row row{};
    const line_fault fault = check_channel_line(text, last_ch, ch, row);
    if (fault != line_fault::none) return fault;
    channel_list[static_cast<std::size_t>(ch)] = row;
    last_ch = ch;
    return line_fault::none;
}

// Reads every line after the header into the table; false with the message at the first
// bad one.
bool read_channel_lines(dos_text_reader& fp, std::string& fault_text) {
    int line = 4;
    int last_ch = -1;
    piece p{};
    while (fp.gets(p.data(), piece_size)) {
        ++line;
        line_fault fault = take_channel_line(line_text(p), last_ch);
        if (fault != line_fault::none) {
            fault_text = with_number(fault_message(fault), line);
            return false;
        }
    }
    return true;
}

// ---- writing ------------------------------------------------------------------------------

// The file on disk that `filename` stands for, and what that file was when the program last
// read or saved it, to tell when another program has saved over it since.
struct current_file {
    std::string held;  // the value of filename this belongs to
    std::string disk;  // the name on disk
    std::optional<dos_file_identity> known;
};
current_file current;

bool holds_current(const char* held) { return !current.disk.empty() && current.held == held; }

// The name on disk of a name the operator gave: as typed where a file of that very name
// exists (exact names first); else the file the program has open under that name; else the
// name looked up without regard to case, and created as the program holds it (upper-cased)
// when nothing matches.
std::string disk_name(const std::string& typed, const char* held) {
    const std::string exact = dos_resolve(typed);
    struct stat st {};
    if (exact == typed && ::lstat(exact.c_str(), &st) == 0) return exact;
    if (holds_current(held)) return current.disk;
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    return dos_resolve(held);
}

std::string current_disk_name() {
    return holds_current(filename) ? current.disk : dos_resolve(filename);
}

void remember_current(const std::string& disk, std::optional<dos_file_identity> identity) {
    current.held = filename;
    current.disk = disk;
    current.known = identity;
}

// Whether a file could be created under the name, without creating or touching it.
bool can_create(const std::string& name) {
    dos_text_writer probe;
    return probe.open(name);  // the probe's temporary file goes when it goes out of scope
}

// Another program saved the file since this one read or saved it.
bool changed_by_another(const std::string& disk) {
    if (!holds_current(filename) || current.disk != disk || !current.known) return false;
    return dos_identity(disk) != current.known;
}

bool confirm_overwrite(const std::string& disk) {
    const char* question = changed_by_another(disk) ? "File Changed By Another Program.  Overwrite?"
                                                    : "File Exists.  Overwrite?";
    return confirmation_panel(8, question) != 0;
}

// A FIFO, device or folder of the name is no file to ask about: the save refuses it.
bool exists_as_file(const std::string& disk) {
    struct stat st {};
    return ::stat(disk.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct name_choice {
    std::uint16_t key = key_esc;
    std::array<char, name_capacity + 1> name{};
    std::array<char, pattern_capacity + 1> pattern{};
    std::string typed;  // the name before it was upper-cased
};

name_choice ask_file_name(const char* title) {
    name_choice choice;
    copy_text(choice.name.data(), name_capacity, filename);
    copy_text(choice.pattern.data(), pattern_capacity, filespec);
    // The field help line's clicks, below the panel, which draws no key line of its own.
    const click_layer help_line_clicks;
    on_key_line(24, help_line_text, {key_f1, key_tab, key_shift_tab});
    choice.key = file_panel(title, 1, choice.name.data(), choice.pattern.data(), &filename_history,
                            0, nullptr);
    choice.name[name_capacity] = '\0';
    choice.pattern[pattern_capacity] = '\0';
    choice.typed = choice.name.data();
    upper_case(choice.name.data());
    return choice;
}

// The faults of a file that could not be imported, as one error box: the file and how many,
// the first few, and how many more.
void show_import_faults(const char* name, const fault_list& faults) {
    const std::string file = base_name(name) + ": ";
    if (faults.total == 1 && faults.first[0].line <= 0) {
        error_panel(file + faults.first[0].message);
        return;
    }
    std::vector<std::string> lines = {file + std::to_string(faults.total) +
                                      (faults.total == 1 ? " Fault" : " Faults")};
    for (std::size_t i = 0; i < faults.first.size() && i < faults_shown; ++i)
        lines.push_back(fault_text(faults.first[i]));
    if (faults.total > faults_shown)
        lines.push_back("And " + std::to_string(faults.total - faults_shown) + " More");
    error_panel_lines(lines);
}

// What an imported file gave that the table did not keep, as one box after the table is
// shown: the file, then one line for each kind.
void show_import_notices(const char* name, const std::vector<plan_notice>& notices) {
    if (notices.empty()) return;
    std::vector<std::string> lines = {base_name(name) + ": Imported, Not All Kept"};
    for (const plan_notice& notice : notices) lines.push_back(notice_text(notice));
    error_panel_lines(lines);
}

// A CHIRP CSV file or a radio image into the table, all or nothing: a file with faults
// leaves the table as it was, saved or not as it was before the open asked (was_saved).
// The imported table is untitled and unsaved.
void import_file(plan_kind kind, const char* name, std::string_view bytes, const char* pattern,
                 int was_saved) {
    channel_plan plan = current_plan();
    const plan_reading reading = import_plan(kind, name, bytes, plan);
    if (reading.refused()) {
        show_import_faults(name, reading.faults);
        is_saved = was_saved;
        return;
    }
    install_plan(plan);
    is_saved = 0;
    imported_unnamed = true;
    copy_text(filename, name_capacity, untitled_name);
    copy_text(filespec, pattern_capacity, pattern);
    update_title();
    update_status();
    show_import_notices(name, reading.notices);
}

// The table from a channel file, and the identity of the file as it was read; 0 with the
// fault, nothing shown.
int load_channel_file_from(const std::string& name, std::optional<dos_file_identity>& identity,
                           channel_file_fault& fault) {
    new_channel_list();
    dos_text_reader fp;
    if (!fp.open(name)) {
        fault = {cannot_open_message, fp.fault()};
        return 0;
    }
    if (!header_read(fp)) {
        fault = {not_axt_file_message, {}};
        return 0;
    }
    if (!read_channel_lines(fp, fault.message)) {
        new_channel_list();
        return 0;
    }
    lcd_display = new_lcd_display;
    write_protect = new_write_protect;
    identity = fp.identity();
    return 1;
}

// The same, the fault shown in the error box.
int read_channel_file_from(const std::string& name, std::optional<dos_file_identity>& identity) {
    channel_file_fault fault;
    if (load_channel_file_from(name, identity, fault)) return 1;
    error_panel(fault.message);
    return 0;
}

// A file of these contents as save_whole_file writes it; 0 after the error box.
int write_file_whole(const std::string& name, std::string_view contents, file_form form,
                     std::optional<dos_file_identity>& identity) {
    save_fault fault;
    if (save_whole_file(name, contents, form, fault, &identity)) return 1;
    error_panel(fault.message);
    return 0;
}

// The table into a channel file, and the identity of the file as the save left it.
int write_channel_file_to(const std::string& name, std::optional<dos_file_identity>& identity) {
    return write_file_whole(name, channel_file_text(), file_form::text, identity);
}

void load_file(const name_choice& choice, int was_saved) {
    const std::string disk = disk_name(choice.typed, choice.name.data());
    std::string bytes;
    if (dos_read_bytes(disk, bytes)) {
        if (const plan_kind kind = kind_of_plan(choice.name.data(), bytes);
            kind != plan_kind::channel_file) {
            import_file(kind, choice.name.data(), bytes, choice.pattern.data(), was_saved);
            return;
        }
    }
    std::optional<dos_file_identity> identity;
    if (!read_channel_file_from(disk, identity)) return;
    imported_unnamed = false;
    copy_text(filename, name_capacity, choice.name.data());
    copy_text(filespec, pattern_capacity, choice.pattern.data());
    remember_current(disk, identity);
    update_title();
    update_status();
}

}  // namespace

// ---- the writer and the reader ----------------------------------------------------------

namespace {

std::string option_lines_of(int lcd, int protect) {
    std::string text;
    text += lcd_label;
    text += lcd == 1 ? "Channel" : "Frequency";
    text += "\n";
    text += protect_label;
    text += protect == 1 ? "Yes" : "No";
    text += "\n";
    return text;
}

}  // namespace

std::string option_lines() { return option_lines_of(lcd_display, write_protect); }

std::string channel_file_text(const channel_plan& plan) {
    std::string text = option_lines_of(plan.lcd_display, plan.write_protect);
    text += "\n";
    text += heading_line;
    text += "\n";
    for (const channel_row& row : plan.rows) {
        if (!holds_channel(row)) continue;
        text.append(row.data(), strnlen(row.data(), row_length));
        text += "\n";
    }
    return text;
}

std::string channel_file_text() { return channel_file_text(current_plan()); }

bool save_whole_file(const std::string& name, std::string_view contents, file_form form,
                     save_fault& fault, std::optional<dos_file_identity>* identity) {
    // A signal waits until the file is whole, old or new.
    const signal_hold_scope file_whole;
    dos_text_writer fp;
    if (!fp.open(name)) {
        fault = {"Cannot Open File For Output", fp.failure()};
        return false;
    }
    if (form == file_form::text)
        fp.write(contents);
    else
        fp.write_bytes(contents);
    if (!fp.commit()) {
        // The writer has kept the previous file.
        fault = {"Error Writing File; File Not Saved", fp.failure()};
        return false;
    }
    if (identity) *identity = fp.identity();
    return true;
}

std::optional<value_fault> judge_channel_values(int number, const channel_texts& texts,
                                                channel_row& row) {
    // A text wider than its column would be cut to fit: it is that column's form fault.
    const std::array<std::pair<std::string_view, std::size_t>, 4> widths{{
        {texts.receive, 8}, {texts.offset, 8}, {texts.mode, 5}, {texts.tone, 5}}};
    const std::array<line_fault, 4> form_faults{line_fault::frequency, line_fault::offset,
                                                line_fault::ctcss, line_fault::tone};
    line_fault fault = line_fault::none;
    for (std::size_t i = 0; i < widths.size() && fault == line_fault::none; ++i)
        if (widths[i].first.size() > widths[i].second) fault = form_faults[i];
    channel_row line{};
    if (fault == line_fault::none) {
        format_channel_row(line.data(), number, texts.receive, texts.offset, texts.mode, texts.tone);
        int ch = 0;
        fault = check_channel_line(line.data(), -1, ch, row);
        // A line's mode is known by its first letters ("Tonex" as Tone): a value on its own
        // must be the whole word its column then holds.
        constexpr std::size_t mode_column = 33, mode_width = 5;
        if (fault == line_fault::none && std::string_view(line.data() + mode_column, mode_width) !=
                                             std::string_view(row.data() + mode_column, mode_width))
            fault = line_fault::ctcss;
    }
    switch (fault) {
        case line_fault::none: return std::nullopt;
        case line_fault::offset: return value_fault{channel_field::offset, fault_name(fault)};
        case line_fault::combination:
            return value_fault{channel_field::combination, fault_name(fault)};
        case line_fault::ctcss: return value_fault{channel_field::mode, fault_name(fault)};
        case line_fault::tone: return value_fault{channel_field::tone, fault_name(fault)};
        default: return value_fault{channel_field::receive, fault_name(fault)};
    }
}

std::string channel_row_fault(const channel_row& row) {
    if (!holds_channel(row)) return {};
    int ch = 0;
    channel_row rebuilt{};
    const line_fault fault = check_channel_line(std::string_view(row.data(), strnlen(row.data(), row_length)),
                                                -1, ch, rebuilt);
    return fault == line_fault::none ? std::string() : fault_name(fault);
}

std::vector<std::string> channel_table_faults(const std::array<channel_row, channel_count>& rows) {
    std::vector<std::string> faults;
    for (int i = 0; i < channel_count; ++i)
        if (const std::string fault = channel_row_fault(rows[static_cast<std::size_t>(i)]); !fault.empty())
            faults.push_back(fault + "; Channel " + std::to_string(i));
    return faults;
}

int load_channel_file(const std::string& name, channel_file_fault& fault) {
    std::optional<dos_file_identity> identity;
    return load_channel_file_from(name, identity, fault);
}

std::string saved_table_file() {
    if (imported_unnamed || is_saved == 0 || !holds_current(filename)) return {};
    return current.disk;
}

int save_it() {
    const std::string disk = current_disk_name();
    std::optional<dos_file_identity> identity;
    if (!write_channel_file_to(disk, identity)) return 0;  // the table stays marked unsaved
    remember_current(disk, identity);
    is_saved = 1;
    return 1;
}

int parse_header(dos_text_reader& fp) {
    if (header_read(fp)) return 1;
    error_panel(not_axt_file_message);
    return 0;
}

int diagnostic_error(const char* msg, int value) {
    error_panel(with_number(msg, value));
    return 0;
}

// ---- the commands ---------------------------------------------------------------------------

void open_file(const char* file) {
    const int was_saved = is_saved;
    if (!are_you_sure_dialog()) return;
    screen_save help_line = put_field_help_line();
    name_choice choice;
    bool name_too_long = false;
    if (file) {
        choice.key = key_enter;
        name_too_long = std::strlen(file) > name_capacity;
        copy_text(choice.name.data(), name_capacity, file);
        copy_text(choice.pattern.data(), pattern_capacity, filespec);
        choice.typed = choice.name.data();
        upper_case(choice.name.data());
    } else {
        choice = ask_file_name("OPEN FILE");
    }
    put_screen(help_line);
    if (choice.key == key_esc) return;
    if (name_too_long) {
        // A shortened name would open some other file; no such name can be held, so none opens.
        new_channel_list();
        error_panel(cannot_open_message);
        return;
    }
    load_file(choice, was_saved);
}

void save_file() {
    if (imported_unnamed) {
        saveas_file();
        return;
    }
    const std::string disk = current_disk_name();
    if (exists_as_file(disk) && !confirm_overwrite(disk)) return;
    save_it();
}

void saveas_file() {
    screen_save help_line = put_field_help_line();
    name_choice choice = ask_file_name("SAVE FILE AS");
    put_screen(help_line);
    if (choice.key == key_esc) return;
    const std::string disk = disk_name(choice.typed, choice.name.data());
    if (exists_as_file(disk) && !confirm_overwrite(disk)) return;
    // Only whether the file can be written is tested here: creating it now would leave an
    // empty file behind if the save that follows failed.
    if (!can_create(disk)) {
        error_panel("Cannot Open File For Output");
        return;
    }
    imported_unnamed = false;
    const std::optional<dos_file_identity> known =
        holds_current(filename) && current.disk == disk ? current.known : std::nullopt;
    copy_text(filename, name_capacity, choice.name.data());
    copy_text(filespec, pattern_capacity, choice.pattern.data());
    remember_current(disk, known);
    update_title();
    save_it();
}

void update_title() {
    put_box(title_row, title_col, title_height, title_width, 3, color_data.menu_border_color);
    const std::string_view name(filename, strnlen(filename, sizeof filename));
    // Truncating toward zero, as the title's place is defined; a long name starts further left.
    const int first = title_col + (title_width - static_cast<int>(name.size())) / 2;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const int col = first + static_cast<int>(i);
        if (col < 0 || col >= 80) continue;
        put_char(title_row, col, static_cast<std::uint8_t>(name[i]), color_data.menu_text_color);
    }
}

int is_directory(const char* path) { return path && dos_is_directory(path) ? 1 : 0; }

}  // namespace axt
