// EEPROM, the radio commands: Read, Write and Information, their screens and the pieces both
// programs share. They reach the radio through the records and the transfers, the same for
// every link.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "axt/axt.h"
#include "axt/backup.h"
#include "axt/bands.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/eeprom_inner.h"
#include "axt/file.h"
#include "axt/fingerprint.h"
#include "axt/keyin.h"
#include "axt/main.h"
#include "axt/plan.h"
#include "axt/worklog.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/keys.h"
#include "platform/term/term.h"

namespace axt {

namespace {

// ---- the commands' screens -------------------------------------------------------------------

constexpr int bar_row = 12;
constexpr int bar_col = 22;
constexpr std::uint8_t bar_char = 0xB0;

dialog_handle open_progress_dialog(std::string_view title) {
    dialog_handle d = create_dialog(8, 20, 6, 38, title, nullptr, 0);
    put_dialog(d, 3, 3, "Channels Complete");
    put_dialog(d, 3, 31, "  0%");
    put_area(bar_row, bar_col, 1, progress_bar_cells, 3, ' ', color_data.menu_highlight_color);
    my_setcursor(cursor_hidden);
    put_dialog(d, 1, 3, "Initialization and Power Up ...");
    return d;
}

void show_progress(const dialog_handle& d, int done) {
    const progress_view view = progress_after(done);
    if (view.cells > 0) put_area(bar_row, bar_col, 1, view.cells, 1, bar_char, 0);
    printf_dialog(d, 3, 31, "%3d%%", view.percent);
}

// A radio command has its port to itself from its first transfer to its end; a second
// program on the same radio meanwhile finds the port in use instead of writing over it.
struct port_for_one_command {
    port_for_one_command() = default;
    port_for_one_command(const port_for_one_command&) = delete;
    port_for_one_command& operator=(const port_for_one_command&) = delete;
    ~port_for_one_command() { release_port(); }
};

// A key pressed during a transfer stops it; it is taken here so that it never reaches
// the main loop. A signal that is to end the program stops it the same way, at the record
// boundary where it is asked for.
bool stop_key_taken() {
    if (signal_held() != 0) return true;
    if (!bios_key_waiting()) return false;
    bios_read_key();  // a click too is taken whole, never as the keys of what lies under it
    return true;
}

// The port layer's reason names devices and files by their paths as the operator gave
// them; a reason too long for the one-line error box keeps the names without their folders.
std::string without_folders(const std::string& text) {
    std::string out;
    std::size_t word = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        std::string piece = text.substr(word, i - word);
        const auto slash = piece.find_last_of('/');
        if (slash != std::string::npos && slash + 1 < piece.size()) piece = piece.substr(slash + 1);
        out += piece;
        if (i < text.size()) out += ' ';
        word = i + 1;
    }
    return out;
}

// The chosen port must exist before the bus may touch it. Without a screen the reason is a
// line on standard error, where it stays whole.
bool port_present() {
    if (port != 0) return true;
    const bool printer = printer_port >= 1 && printer_port <= 3;
    error_panel(escape_controls(printer ? lpt_title(printer_port) : std::string("Printer Port LPT")) +
                " Is Not Available");
    if (printer_port >= 1 && printer_port <= 3) {
        // The reason quotes the port's description and the paths in it as they were given.
        const std::string why = escape_controls(lpt_missing_reason(printer_port));
        const bool fits = static_cast<int>(why.size()) <= message_limit || !term_is_open();
        if (!why.empty()) error_panel(fits ? why : without_folders(why));
    }
    return false;
}


void take_options_from_info_block() {
    options_from_info_block(info_block, lcd_display, write_protect);
    update_status();
}

// The first two rows of the ERROR window: what is wrong.
constexpr std::array<const char*, 2> capacity_lines = {
    "You are attempting to program a channel that exceeds the",
    "maximum channel capacity of your radio.",
};

// Rows 14..17 of the ERROR window: where the operator can ask for more channels.
constexpr std::array<const char*, 4> contact_lines = {
    "Service Department, PO Box 520",
    "Channel Park, CP 40210",
    "Telephone (555) 010-5200",
    "Fax       (555) 010-5201",
};

}  // namespace

// ---- shared by the commands of both programs -----------------------------------------------

// The percentage and bar are cut from the single-precision fraction, so a fraction that
// single precision stores just below its true value shows one less.
progress_view progress_after(int done) {
    float percent = static_cast<float>(done) / static_cast<float>(max_channel);
    if (percent > 1.0f) percent = 1.0f;
    const auto cells = static_cast<int>(std::trunc(static_cast<double>(percent) * progress_bar_cells));
    const auto shown = static_cast<int>(std::trunc(static_cast<double>(percent) * 100.0));
    return {cells, shown};
}

int port_found() {
    set_port();
    return port_present() ? 1 : 0;
}

int radio_found() { return port_found() == 1 && parse_info_block() == 1 ? 1 : 0; }

int write_info_block() {
    if (write_twice(info_block.data(), info_address, info_length)) return 1;
    error_panel(info_write_failed_message);
    show_link_fault();
    return 0;
}

std::string capacity_message() {
    std::string text(capacity_lines[0]);
    text += ' ';
    text += capacity_lines[1];
    return text;
}

int first_channel_beyond_capacity() {
    for (int i = max_channel; i < channel_count; ++i)
        if (is_filled_row(i)) return i;
    return -1;
}

// ---- the commands ----------------------------------------------------------------------------------

void read_all() {
    if (are_you_sure_dialog() == 0) return;
    const signal_hold_scope records_whole;
    const port_for_one_command port_held;
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = open_progress_dialog("READ");
    if (!radio_found()) {
        remove_dialog(d);
        return;
    }
    new_channel_list();
    for (int i = 0; i < max_channel; ++i) {
        printf_dialog(d, 1, 3, reading_format, i);
        if (read_channel(i) == 0) {
            new_channel_list();
            break;
        }
        show_progress(d, i + 1);
        if (stop_key_taken()) {
            remove_dialog(d);
            return;
        }
    }
    take_options_from_info_block();
    is_saved = 0;
    remove_dialog(d);
}

namespace {

// The error boxes a Write shows, kept for its log line.
std::vector<std::string> write_errors;
void keep_write_error(std::string_view message) { write_errors.emplace_back(message); }

// The table into the radio, as far as it goes; `line` says how far.
void write_table_to_radio(log_entry& line) {
    const signal_hold_scope records_whole;
    const port_for_one_command port_held;
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = open_progress_dialog("WRITE");
    // A channel no record holds exactly would be altered on its way in: refused before the
    // radio is touched.
    if (const int unheld = first_unheld_channel(channel_list); unheld >= 0) {
        diagnostic_error(unheld_row_message(channel_list[static_cast<std::size_t>(unheld)]), unheld);
        remove_dialog(d);
        return;
    }
    // Nor is anything sent where the licence does not allow it.
    if (!write_inside_bands()) {
        remove_dialog(d);
        return;
    }
    if (!radio_found()) {
        remove_dialog(d);
        return;
    }
    if (range_error() == 1) {
        write_errors.push_back(capacity_message());  // its window is no error box
        remove_dialog(d);
        return;
    }
    // What the radio held is kept before its first byte is overwritten.
    put_dialog(d, 1, 3, "     Saving Radio Backup ...     ");
    term_refresh();  // no key is polled until the backup is saved
    if (radio_memory saved; backup_radio(saved, line.backup) == 0) {
        remove_dialog(d);
        return;
    }
    options_into_info_block(info_block, lcd_display, write_protect);
    if (!write_info_block()) {
        remove_dialog(d);
        return;
    }
    bool all_written = true;
    for (int i = 0; i < max_channel && all_written; ++i) {
        printf_dialog(d, 1, 3, writing_format, i);
        all_written = write_channel(i) == 1;
        if (!all_written) break;
        line.channels = i + 1;
        show_progress(d, i + 1);
        all_written = !stop_key_taken();
        if (!all_written) line.result = "stopped";
    }
    if (all_written) {
        line.result = "ok";
        put_dialog(d, 1, 3, "       Resetting Radio ...       ");
    }
    remove_dialog(d);
}

// The log line of a Write of the table as it stands, until the Write says how it went.
log_entry write_line() {
    log_entry line;
    line.program = "axt";
    line.command = "write";
    line.port = printer_port >= 1 && printer_port <= 3 ? lpt_name(printer_port) : "LPT";
    const std::string file = saved_table_file();
    line.plan = file.empty() ? std::string(unsaved_plan) : absolute_path(file);
    line.fingerprint = plan_fingerprint(current_plan());
    line.result = "failed";
    return line;
}

// A log line that could not be written is told once the Write is over; the Write stands.
void log_write(log_entry& line) {
    if (line.result == "failed") {
        for (const std::string& message : write_errors)
            line.failure += (line.failure.empty() ? "" : "; ") + message;
    }
    std::string error;
    if (append_log(line, error)) return;
    const std::string why = error.substr(std::min(error.size(), log_failed_text.size()));
    const bool fits = static_cast<int>(why.size()) <= message_limit || !term_is_open();
    error_panel_lines({log_failed_message, fits ? why : without_folders(why)});
}

}  // namespace

void write_all() {
    log_entry line = write_line();
    write_errors.clear();
    error_observer = keep_write_error;
    write_table_to_radio(line);
    error_observer = nullptr;
    log_write(line);
}

int range_error() {
    if (first_channel_beyond_capacity() < 0) return 0;

    const std::uint8_t colour = color_data.error_color;
    window_handle w = create_window(3, 10, 18, 60, colour, colour, colour, "ERROR", 1, 2, 0, 1);
    const auto line = [colour](int row, int col, std::string_view text) {
        put_text(row, col, text, colour, colour);
    };
    line(4, 12, capacity_lines[0]);
    line(5, 12, capacity_lines[1]);
    line(7, 12, "Please contact the nearest Orlune dealer for a memory");
    line(8, 12, "channel expansion, or only program channels upto the");
    line(9, 12, "channel capacity listing in the RADIO INFORMATION box.");
    line(11, 12, "For the dealer nearest you, please contact Orlune");
    line(12, 12, "Electronics at:");
    for (int i = 0; i < static_cast<int>(contact_lines.size()); ++i)
        line(14 + i, 27, contact_lines[static_cast<std::size_t>(i)]);
    line(19, 26, "<Press ANY key to continue>");
    const click_layer any_key(click_outside::any_press);
    my_getch();
    remove_window(w);
    return 1;
}

void information() {
    const precise_sleeps timing;  // the command's millisecond waits end on time
    dialog_handle d = create_dialog(8, 20, 6, 38, "INFORMATION", &key_esc, 1);
    my_setcursor(cursor_hidden);
    put_dialog(d, 1, 3, "Initialization and Power Up ...");
    bool found = false;
    {
        const port_for_one_command port_held;  // not kept while the answer is on screen
        found = radio_found();
    }
    if (!found) {
        remove_dialog(d);
        return;
    }
    printf_dialog(d, 1, 3, capacity_format, static_cast<int>(max_channel));
    button_handle ok = create_button(d, 3, 13, "OK|<ENTER>|");
    dialog_button(ok);
    remove_button(ok);
    remove_dialog(d);
}

}  // namespace axt
