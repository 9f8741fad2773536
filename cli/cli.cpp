// axt-cli: the commands, their table, the command line and the exit statuses.
#include "cli/cli.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string_view>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/config.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/main.h"
#include "axt/backup.h"
#include "axt/chirp.h"
#include "axt/image.h"
#include "axt/plan.h"
#include "platform/kit/kit.h"
#include "platform/link/link_description.h"
#include "platform/link/radio_image.h"
#include "platform/os/files.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/term.h"

namespace cli {

namespace {

constexpr std::string_view program_name = "axt-cli";

// ---- messages ------------------------------------------------------------------------------

void message(std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program_name.size()),
                 program_name.data(), static_cast<int>(text.size()), text.data());
}

int usage_error(std::string_view text) {
    message(text);
    message("try 'axt-cli --help'");
    return exit_usage;
}

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string utf8_of(std::string_view cp437) {
    std::string out;
    for (const char c : cp437) out += cp437_to_utf8(static_cast<std::uint8_t>(c));
    return out;
}

std::string row_text(int number) {
    const auto& row = axt::channel_list[static_cast<std::size_t>(number)];
    return std::string(row.data(), strnlen(row.data(), axt::row_length));
}

// Ctrl-C (or another ending signal) is held while a command runs and stops it at the next
// record boundary, as a key stops a transfer in axt.
bool interrupted() { return signal_held() != 0; }

// ---- files ---------------------------------------------------------------------------------

// A message about a file the command reads: its path as it was given (its control
// characters written out), then the text.
void file_message(const std::string& name, std::string_view text) {
    message(escape_controls(name) + ": " + std::string(text));
}

// A file that could not be read: the error box's text and the reason, or, for a file over
// the size limit, that it is too large.
void read_failed(const std::string& name, const std::string& box_text,
                 const dos_read_fault& fault) {
    if (fault.too_large)
        file_message(name, fault.reason);
    else
        file_message(name, box_text + " (" + fault.reason + ")");
}

// The first faults of a file, each on its line, and how many more there were.
void report_faults(const std::string& name, const axt::fault_list& faults) {
    for (const axt::plan_fault& fault : faults.first) file_message(name, axt::fault_text(fault));
    const std::size_t more = faults.total - faults.first.size();
    if (more > 0)
        file_message(name, "and " + std::to_string(more) + (more == 1 ? " more fault" : " more faults"));
}

// What a command does with values a CSV file gives that the table does not keep: says so
// and goes on, or (--strict) refuses the file.
enum class losses { noted, refused };
losses losses_of(const arguments& args) {
    return args.has("--strict") ? losses::refused : losses::noted;
}

// A CHIRP CSV file or a radio image into the table, as axt's Open takes it in (a CSV file
// gives no options: a new table's stay). Every fault and notice is a line on standard error;
// false after a fault (or a notice under --strict), the table then as it was.
bool import_table(axt::plan_kind kind, const std::string& name, std::string_view bytes,
                  losses taken) {
    axt::channel_plan plan = axt::current_plan();
    const axt::plan_reading reading = axt::import_plan(kind, name, bytes, plan);
    if (reading.refused()) {
        report_faults(name, reading.faults);
        return false;
    }
    for (const axt::plan_notice& notice : reading.notices)
        file_message(name, axt::notice_text(notice));
    if (taken == losses::refused && !reading.notices.empty()) {
        file_message(name, "refused by --strict");
        return false;
    }
    axt::install_plan(plan);
    return true;
}

// The bytes of a file a command reads; false after the message naming it.
bool read_input(const std::string& name, std::string& bytes) {
    dos_read_fault fault;
    if (dos_read_bytes(name, bytes, fault)) return true;
    read_failed(name, axt::cannot_open_message, fault);
    return false;
}

// The table and options from a channel file, a CHIRP CSV file or a radio image, told apart
// as axt's Open tells them; false after the messages.
bool load_table(const std::string& name, losses taken = losses::noted) {
    std::string bytes;
    if (!read_input(name, bytes)) return false;
    const axt::plan_kind kind = axt::kind_of_plan(name, bytes);
    if (kind != axt::plan_kind::channel_file) return import_table(kind, name, bytes, taken);
    axt::channel_file_fault fault;
    if (axt::load_channel_file(name, fault) == 1) return true;
    if (!fault.read.reason.empty())
        read_failed(name, fault.message, fault.read);
    else
        file_message(name, fault.message);
    return false;
}

// A file a command writes, through the routine axt's Save writes with; false after the
// message naming the file, the text of Save's error box and the reason.
bool save_output(const std::string& path, std::string_view contents, axt::file_form form) {
    axt::save_fault fault;
    if (axt::save_whole_file(path, contents, form, fault)) return true;
    std::string text = path + ": " + fault.message;
    if (!fault.reason.empty()) text += " (" + fault.reason + ")";
    message(text);
    return false;
}

// ---- progress ------------------------------------------------------------------------------

// The dialog's working line, bar and percentage as one line on standard error, redrawn in
// place; shown only when standard error is a terminal.
struct progress_line {
    bool shown = ::isatty(STDERR_FILENO) == 1;
    bool drawn = false;

    void show(const char* format, int channel, int done) {
        if (!shown) return;
        char working[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(working, sizeof working, format, channel);
#pragma GCC diagnostic pop
        const axt::progress_view view = axt::progress_after(done);
        std::string bar;
        for (int i = 0; i < axt::progress_bar_cells; ++i)
            bar += i < view.cells ? cp437_to_utf8(0xB0) : " ";
        std::fprintf(stderr, "\r%s %s %3d%%", working, bar.c_str(), view.percent);
        std::fflush(stderr);
        drawn = true;
    }
    ~progress_line() {
        if (drawn) std::fputs("\n", stderr);
    }
};

constexpr const char* reading_format = "     Reading Channel %3.3d ...     ";
constexpr const char* writing_format = "     Writing Channel %3.3d ...     ";

// One step for each channel the radio holds, with the progress line around it; stops at the
// first step that fails (its status) or at a held signal. `done`, when given, counts the
// steps taken whole.
template <typename step_fn>
int each_channel(const char* format, step_fn step, int* done = nullptr) {
    progress_line progress;
    for (int i = 0; i < axt::max_channel; ++i) {
        if (interrupted()) return exit_interrupted;
        progress.show(format, i, i);
        if (const int status = step(i); status != exit_ok) return status;
        progress.show(format, i, i + 1);
        if (done != nullptr) *done = i + 1;
    }
    return exit_ok;
}

// ---- the radio -----------------------------------------------------------------------------

// A private folder of a unique name in `parent`; empty with errno when none could be made.
std::string private_folder_in(const std::string& parent) {
    std::string folder = parent + "/axt-cli-XXXXXX";
    return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// The bus is paced from calibra's report as axt paces it; the report lives in a private
// folder that is removed again, so no clock.dat is left anywhere. A temporary folder that
// cannot take it is said, and /tmp tried instead; without either, the command goes on
// without the report, as when calibra cannot run.
void calibrate_bus() {
    const std::string wanted = temporary_folder();
    std::string folder = private_folder_in(wanted);
    if (folder.empty()) {
        const std::string reason = std::strerror(errno);
        const std::string fallback = "/tmp";
        if (wanted != fallback) folder = private_folder_in(fallback);
        message("temporary folder " + wanted + ": " + reason + "; " +
                (folder.empty() ? "calibra's report is not made"
                                : "calibra's report is made in " + fallback + " instead"));
        if (folder.empty()) return;
    }
    const std::string report = folder + "/clock.dat";
    if (dos_run_to_file(dos_program_dir() + "calibra", report) >= 0)
        axt::calibrate_from_report(report);
    ::unlink(report.c_str());
    ::rmdir(folder.c_str());
}

// --port LPT1..LPT3 chooses that port; any other description is what LPT1 is, and LPT1 is
// chosen. Without --port the port is the one axt has chosen. The ports are what AXT_LPTn say
// but for the one --port describes. A description (--port's, or the chosen port's AXT_LPTn)
// that is none of the kinds of port is a usage error.
int choose_port(const arguments& args) {
    bind_printer_ports_from_environment();
    if (!args.has("--port")) {
        axt::load_printer_port();
    } else {
        const std::string& port = args.value("--port");
        if (port.empty()) return usage_error("option --port needs a port");
        link_description d;
        std::string error;
        if (!link_parse_description(port, d, error)) return usage_error("--port: " + error);
        if (d.kind == link_kind::printer_port) {
            axt::printer_port = d.number;
        } else {
            bind_printer_port(1, "--port", port, port);
            axt::printer_port = 1;
        }
    }
    std::string error;
    if (!lpt_description_usable(axt::printer_port, error)) return usage_error(error);
    return exit_ok;
}

// The capacity line of the radio's dialog without the blanks that pad it there.
std::string capacity_line() {
    char capacity[64];
    std::snprintf(capacity, sizeof capacity, axt::capacity_format,
                  static_cast<int>(axt::max_channel));
    std::string_view line(capacity);
    while (line.starts_with(' ')) line.remove_prefix(1);
    while (line.ends_with(' ')) line.remove_suffix(1);
    return std::string(line);
}

int find_radio() { return axt::radio_found() == 1 ? exit_ok : exit_no_radio; }

// A table that no record holds exactly is refused before the radio is touched, naming the
// file and the first channel a Write would alter; false after the message.
bool table_held_exactly(const std::string& file) {
    const std::string unheld = axt::unheld_channel_text(axt::channel_list);
    if (unheld.empty()) return true;
    message(file + ": " + unheld);
    return false;
}

// A filled row at or beyond the radio's capacity: the capacity check's explanation and the
// capacity; false after them.
bool table_fits_radio() {
    if (axt::first_channel_beyond_capacity() < 0) return true;
    message(axt::capacity_message());
    message(capacity_line());
    return false;
}

int read_record(int number, axt::channel_block& block) {
    if (axt::fetch_channel_block(number, block) == 1) return exit_ok;
    axt::diagnostic_error("Read Operation Failed; Channel %d", number);
    return exit_transfer;
}

// The records of every channel the radio holds, as it holds them.
int read_records(std::vector<axt::channel_block>& records) {
    records.assign(axt::max_channel, {});
    return each_channel(reading_format, [&records](int i) {
        return read_record(i, records[static_cast<std::size_t>(i)]);
    });
}

// The records of every channel the radio holds, as a memory read found them.
std::vector<axt::channel_block> records_in(const axt::radio_memory& memory) {
    std::vector<axt::channel_block> records(axt::max_channel);
    for (int i = 0; i < axt::max_channel; ++i) {
        const std::size_t at = axt::calc_addr(i);
        auto& record = records[static_cast<std::size_t>(i)];
        if (at + record.size() <= memory.bytes.size())
            std::copy_n(memory.bytes.begin() + static_cast<std::ptrdiff_t>(at), record.size(),
                        record.begin());
        else
            record.fill(0xFF);  // beyond what answered: no Write leaves it, so it is written
    }
    return records;
}

// The radio as a command read it: its information block and the records of its channels, in
// an image of its capacity; a record not read is FF.
axt::radio_image radio_as_read(const std::vector<axt::channel_block>& records) {
    axt::radio_image image = axt::image_for_capacity(axt::max_channel);
    std::copy(axt::info_block.begin(), axt::info_block.end(),
              image.begin() + axt::info_address);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].begin(), records[i].end(),
                  image.begin() + axt::calc_addr(static_cast<int>(i)));
    return image;
}

// What a Write of the table leaves on that radio, from the encoder image --from uses: 0, or
// the status after the message.
int written_over(const axt::radio_image& radio, axt::radio_image& written) {
    written = radio;
    std::string error;
    if (axt::encode_image(axt::current_plan(), written, error)) return exit_ok;
    message(error);
    return exit_capacity;
}

// The status of a memory read that is not whole: no radio when nothing answered, else a
// transfer that failed.
int memory_status(const axt::radio_memory& memory) {
    if (memory.whole()) return exit_ok;
    return memory.answering == 0 ? exit_no_radio : exit_transfer;
}

// The whole memory; a radio with a damaged information block can still be saved and mended.
int read_memory(axt::radio_memory& memory) {
    if (axt::port_found() == 0) return exit_no_radio;
    memory = axt::read_radio_memory();
    if (!memory.whole()) message(axt::memory_fault(memory));
    return memory_status(memory);
}

// ---- backups and a stopped Write ----------------------------------------------------------

// A backup that could not be taken: why, then that the radio is not written; the status.
int backup_failed(const std::string& reason, int status) {
    message(reason);
    message(axt::backup_failed_message);
    return status;
}

// The backup of the radio's whole memory (read into `memory`) before anything goes into it;
// 0 with its full path, or the status after the messages.
int backup_before_write(axt::radio_memory& memory, std::string& path) {
    const axt::radio_backup backup = axt::take_backup(memory);
    path = backup.path;
    if (!path.empty()) return exit_ok;
    return backup_failed(backup.reason, memory.whole() ? exit_file : memory_status(memory));
}

// A word as a shell reads it back: quoted when it holds more than plain path characters.
std::string shell_word(const std::string& word) {
    const auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("/._,:+=@%-").find(c) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How far a Write or a restore has changed the radio, told when a signal stops it: the
// channels written, and the command that puts back what the backup holds.
struct radio_changes {
    std::string_view command;  // "write" or "restore"
    const arguments& args;
    std::string backup;        // the backup's full path; empty when none was taken
    bool changed = false;      // a byte of the radio has been written
    int written = 0;           // channels written
    int channels = 0;          // of those the command would write

    int stopped() const {
        if (!changed && written == 0) {
            message(std::string(command) +
                    " stopped before anything was written; the radio is as it was");
            return exit_interrupted;
        }
        message(std::string(command) + " stopped after " + std::to_string(written) + " of " +
                std::to_string(channels) + " channels were written");
        if (backup.empty()) {
            message("no backup was taken (--no-backup)");
            return exit_interrupted;
        }
        std::string restore = "axt-cli";
        if (args.has("--port")) restore += " --port " + shell_word(args.value("--port"));
        message("to put the radio back as it was: " + restore + " restore " + shell_word(backup));
        return exit_interrupted;
    }
};

// ---- the commands --------------------------------------------------------------------------

int command_info(const arguments&) {
    if (const int status = find_radio(); status != 0) return status;
    axt::options_from_info_block(axt::info_block, axt::lcd_display, axt::write_protect);
    std::string hex;
    for (const std::uint8_t b : axt::info_block) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", b);
        hex += two;
    }
    print(capacity_line() + "\n" + axt::option_lines() + "Information Block: " + hex + "\n");
    return exit_ok;
}

int command_read(const arguments& args) {
    if (const int status = find_radio(); status != 0) return status;
    axt::new_channel_list();
    const int status = each_channel(
        reading_format, [](int i) { return axt::read_channel(i) == 0 ? exit_transfer : exit_ok; });
    if (status != exit_ok) return status;
    axt::options_from_info_block(axt::info_block, axt::lcd_display, axt::write_protect);
    return save_output(args.value("-o"), axt::channel_file_text(), axt::file_form::text)
               ? exit_ok
               : exit_file;
}

int command_write(const arguments& args) {
    const std::string& file = args.files[0];
    if (!load_table(file)) return exit_file;
    if (!table_held_exactly(file)) return exit_capacity;
    if (const int status = find_radio(); status != 0) return status;
    if (!table_fits_radio()) return exit_capacity;
    const bool backed_up = !args.has("--no-backup");
    axt::radio_memory memory;
    radio_changes changes{"write", args, {}, false, 0, axt::max_channel};
    if (backed_up)
        if (const int status = backup_before_write(memory, changes.backup); status != exit_ok)
            return status;
    if (interrupted()) return changes.stopped();

    // The backup has just read every record; without one they are read now.
    const bool changed_only = args.has("--changed-only");
    std::vector<axt::channel_block> records;
    if (changed_only && backed_up) records = records_in(memory);
    if (changed_only && !backed_up)
        if (const int status = read_records(records); status != 0)
            return status == exit_interrupted ? changes.stopped() : status;
    const axt::radio_image radio = radio_as_read(records);
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != 0) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    const auto differs = [&differ](int i) {
        return std::binary_search(differ.channels.begin(), differ.channels.end(), i);
    };
    if (!changed_only || differ.lcd_display || differ.write_protect) {
        std::copy_n(written.begin() + axt::info_address, axt::info_block.size(),
                    axt::info_block.begin());
        if (axt::write_info_block() == 0) return exit_transfer;
        changes.changed = true;
    }
    const int status = each_channel(writing_format, [&](int i) {
        if (changed_only && !differs(i)) return exit_ok;
        return axt::store_channel_block(i, axt::record_of(written, i)) == 0 ? exit_transfer
                                                                             : exit_ok;
    }, &changes.written);
    return status == exit_interrupted ? changes.stopped() : status;
}

// The radio's bytes against those a Write of the table would leave there.
int command_verify(const arguments& args) {
    const std::string& file = args.files[0];
    if (!load_table(file)) return exit_file;
    if (!table_held_exactly(file)) return exit_capacity;
    if (const int status = find_radio(); status != 0) return status;
    if (!table_fits_radio()) return exit_capacity;
    std::vector<axt::channel_block> records;
    if (const int status = read_records(records); status != 0) return status;
    const axt::radio_image radio = radio_as_read(records);
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != 0) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    std::string differences;
    if (differ.lcd_display) differences += "LCD Display\n";
    if (differ.write_protect) differences += "Protect\n";
    for (const int i : differ.channels) {
        char number[8];
        std::snprintf(number, sizeof number, "%3.3d\n", i);
        differences += number;
    }
    print(differences);
    return differences.empty() ? exit_ok : exit_differs;
}

int command_backup(const arguments& args) {
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != 0) return status;
    if (interrupted()) return exit_interrupted;
    const std::string& out = args.value("-o");
    return save_output(out, axt::image_file_bytes(out, memory.bytes), axt::file_form::bytes)
               ? exit_ok
               : exit_file;
}

// The channel whose record holds the byte at the address; -1 when none does.
int channel_at(std::size_t address) {
    constexpr int radio_channels = 100;
    for (int channel = 0; channel < radio_channels; ++channel) {
        const std::size_t first = axt::calc_addr(channel);
        if (address >= first && address < first + sizeof(axt::channel_block)) return channel;
    }
    return -1;
}

// The message for a byte that would not go in: the channel whose record holds it, else the
// information block, else the address.
void restore_failed(std::size_t address) {
    if (address >= 0x300 && address < 0x310) {
        error_panel("Information Block Write Failed");
        return;
    }
    if (const int channel = channel_at(address); channel >= 0) {
        axt::diagnostic_error("Write Operation Failed; Channel %d", channel);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Write Operation Failed; Address %03zX", address);
    error_panel(text);
}

// An image for a radio of another size would put its records where the radio keeps others.
bool image_fits_radio(const std::string& name, std::size_t image, std::size_t radio) {
    if (image == radio) return true;
    message(name + ": an image of " + std::to_string(image) + " bytes, the radio holds " +
            std::to_string(radio) + "; radio not written");
    return false;
}

int command_restore(const arguments& args) {
    std::vector<std::uint8_t> image;
    std::string error;
    if (!axt::read_image_file(args.files[0], image, error)) {
        message(error);
        return exit_file;
    }
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != 0) return status;
    if (!image_fits_radio(args.files[0], image.size(), memory.bytes.size())) return exit_capacity;
    radio_changes changes{"restore", args, {}, false, 0, 0};
    if (!args.has("--no-backup")) {
        std::string error;
        changes.backup = axt::save_backup(memory.bytes, error);
        if (changes.backup.empty()) return backup_failed(error, exit_file);
    }
    // Pieces of 8 bytes never cross a page of any 24Cxx, and each channel's record is one of
    // them; only the pieces that differ travel.
    constexpr std::size_t piece = 8;
    const auto differs = [&](std::size_t at) {
        return !std::equal(image.begin() + static_cast<std::ptrdiff_t>(at),
                           image.begin() + static_cast<std::ptrdiff_t>(at + piece),
                           memory.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (std::size_t at = 0; at < image.size(); at += piece)
        if (differs(at) && channel_at(at) >= 0) ++changes.channels;
    for (std::size_t at = 0; at < image.size(); at += piece) {
        if (interrupted()) return changes.stopped();
        if (!differs(at)) continue;
        changes.changed = true;
        const auto address = static_cast<std::uint16_t>(at);
        if (!axt::fast_transfers || axt::piece_write(image.data() + at, address, piece) != 1)
            for (std::size_t i = at; i < at + piece; ++i) {
                if (image[i] == memory.bytes[i]) continue;
                const auto a = static_cast<std::uint16_t>(i);
                if (axt::block_write(&image[i], a, 1) != 1 &&
                    axt::block_write(&image[i], a, 1) != 1) {
                    restore_failed(i);
                    return exit_transfer;
                }
            }
        if (channel_at(at) >= 0) ++changes.written;
    }
    return exit_ok;
}

int command_list(const arguments& args) {
    if (!load_table(args.files[0], losses_of(args))) return exit_file;
    if (args.has("--csv")) {
        print(axt::chirp_csv(axt::current_plan()));
        return exit_ok;
    }
    std::string text = utf8_of(axt::channel_list_heading) + "\n";
    for (int i = 0; i < axt::channel_count; ++i)
        if (axt::is_filled_row(i) == 1) text += utf8_of(row_text(i)) + "\n";
    text += axt::option_lines();
    print(text);
    return exit_ok;
}

int command_export(const arguments& args) {
    if (!load_table(args.files[0])) return exit_file;
    const std::string csv = axt::chirp_csv(axt::current_plan());
    return save_output(args.value("-o"), csv, axt::file_form::bytes) ? exit_ok : exit_file;
}

int command_import(const arguments& args) {
    const std::string& name = args.files[0];
    std::string bytes;
    if (!read_input(name, bytes)) return exit_file;
    // Named as a CSV file, it is read as one even when its header does not begin the line
    // with Location: its columns are found by name.
    const axt::plan_kind kind =
        axt::is_image_name(name) ? axt::plan_kind::radio_image : axt::plan_kind::chirp_csv;
    if (!import_table(kind, name, bytes, losses_of(args))) return exit_file;
    return save_output(args.value("-o"), axt::channel_file_text(), axt::file_form::text)
               ? exit_ok
               : exit_file;
}

// The image a table goes into: the one --from names, or a factory-fresh radio of --size bytes
// (2048 when not given). 0, or the status after the message.
int starting_image(const arguments& args, axt::radio_image& image) {
    if (args.has("--from")) {
        if (args.has("--size")) return usage_error("image takes --from or --size, not both");
        const std::string& from = args.value("--from");
        std::string bytes, error;
        if (!read_input(from, bytes)) return exit_file;
        if (!axt::image_from_file_bytes(from, bytes, image, error)) {
            file_message(from, error);
            return exit_file;
        }
        return exit_ok;
    }
    std::size_t size = radio_image_largest;
    if (args.has("--size")) {
        const std::string& text = args.value("--size");
        size = text.size() <= 4 && !text.empty() &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })
                   ? static_cast<std::size_t>(std::stoi(text))
                   : 0;
        if (!is_radio_image_size(size))
            return usage_error("--size must be 1024 to 2048 in steps of 256, not " + text);
    }
    image = factory_radio_image(size);
    return exit_ok;
}

int command_image(const arguments& args) {
    axt::radio_image image;
    if (const int status = starting_image(args, image); status != exit_ok) return status;
    if (!load_table(args.files[0], losses_of(args))) return exit_file;
    if (!table_held_exactly(args.files[0])) return exit_capacity;
    std::string error;
    if (!axt::encode_image(axt::current_plan(), image, error)) {
        message(error);
        return exit_capacity;
    }
    const std::string& out = args.value("-o");
    return save_output(out, axt::image_file_bytes(out, image), axt::file_form::bytes) ? exit_ok
                                                                                    : exit_file;
}

// ---- the command table ---------------------------------------------------------------------

struct command {
    std::string_view name;
    std::string_view synopsis;  // the arguments, for the usage text
    std::string_view summary;
    int files;                                   // file arguments it takes
    std::vector<std::string_view> options;       // the options it takes
    std::vector<std::string_view> required;      // of those, the ones it needs
    bool uses_radio;
    int (*run)(const arguments&);
};

const std::vector<command>& commands() {
    static const std::vector<command> table = {
        {"info", "", "capacity, the two options, the information block in hex", 0, {}, {}, true,
         command_info},
        {"read", "-o FILE [--fast]", "the radio's channels into a channel file", 0,
         {"-o", "--fast"}, {"-o"}, true, command_read},
        {"write", "FILE [--fast] [--changed-only] [--no-backup]",
         "a channel file into the radio, after a backup of its memory", 1,
         {"--fast", "--changed-only", "--no-backup"}, {}, true, command_write},
        {"verify", "FILE [--fast]", "compare the radio with the file; list the channels that differ",
         1, {"--fast"}, {}, true, command_verify},
        {"backup", "-o IMAGE [--fast]", "the radio's whole memory as an image (.hex: Intel HEX)", 0,
         {"-o", "--fast"}, {"-o"}, true, command_backup},
        {"restore", "IMAGE [--fast] [--no-backup]",
         "write back the bytes of an image that differ, verified", 1,
         {"--fast", "--no-backup"}, {}, true, command_restore},
        {"list", "FILE [--csv] [--strict]",
         "the table as UTF-8 text, one channel a line; --csv: as CHIRP CSV", 1,
         {"--csv", "--strict"}, {}, false, command_list},
        {"export", "FILE -o OUT.csv", "the table as a CHIRP CSV file", 1, {"-o"}, {"-o"}, false,
         command_export},
        {"import", "IN.csv -o FILE [--strict]",
         "a CHIRP CSV file or a radio image into a channel file", 1, {"-o", "--strict"}, {"-o"},
         false, command_import},
        {"image", "FILE -o IMAGE [--from IMAGE | --size N] [--strict]",
         "the table in a radio image as a Write puts it in a radio (.hex: Intel HEX)", 1,
         {"-o", "--from", "--size", "--strict"}, {"-o"}, false, command_image},
    };
    return table;
}

// Options and whether each takes a value.
struct option_kind {
    std::string_view name;
    bool takes_value;
};
constexpr std::array<option_kind, 9> known_options = {{
    {"--port", true},
    {"-o", true},
    {"--fast", false},
    {"--changed-only", false},
    {"--no-backup", false},
    {"--csv", false},
    {"--from", true},
    {"--size", true},
    {"--strict", false},
}};

const option_kind* find_option(std::string_view name) {
    for (const auto& o : known_options)
        if (o.name == name) return &o;
    return nullptr;
}

const command* find_command(std::string_view name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

std::string help_text() {
    std::string text = "usage: axt-cli [--port PORT] COMMAND [ARGUMENTS]\n";
    for (const auto& c : commands()) {
        text += "  ";
        text += c.name;
        if (!c.synopsis.empty()) {
            text += ' ';
            text += c.synopsis;
        }
        text += "\n      ";
        text += c.summary;
        text += '\n';
    }
    text +=
        "  axt-cli --help | --version\n"
        "PORT is LPT1, LPT2 or LPT3 (as AXT_LPT1..AXT_LPT3 say) or a value such as\n"
        "sim:radio.bin, /dev/parport0, i2c:3 or none; the default is the port axt has\n"
        "chosen.\n"
        "A CSV file's names, comments, skip marks, powers and NFM are not kept: each kind is\n"
        "said on standard error; --strict refuses such a file instead.\n"
        "Exit status: 0 success, 1 verify found differences, 2 usage, 3 a file cannot be\n"
        "read or written, 4 no port or no radio, 5 a transfer failed, 6 the table does not\n"
        "fit the radio, 130 interrupted.\n";
    return text;
}

struct parsed {
    const command* chosen = nullptr;
    arguments args;
    bool help = false, version = false;
};

// Splits the command line; 0 when it is sound, else the usage error's status.
int parse(int argc, char** argv, parsed& p) {
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--help") { p.help = true; continue; }
        if (word == "--version") { p.version = true; continue; }
        std::string value;
        bool has_value = false;
        if (const auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
            value = std::string(word.substr(eq + 1));
            has_value = true;
            word = word.substr(0, eq);
        }
        if (word.starts_with("-") && word.size() > 1) {
            const option_kind* o = find_option(word);
            if (o == nullptr) return usage_error("unknown option " + std::string(word));
            if (o->takes_value && !has_value) {
                if (i + 1 >= argc) return usage_error("option " + std::string(word) + " needs a value");
                value = argv[++i];
            } else if (!o->takes_value && has_value) {
                return usage_error("option " + std::string(word) + " takes no value");
            }
            p.args.options[std::string(word)] = value;
            continue;
        }
        if (p.chosen == nullptr) {
            p.chosen = find_command(word);
            if (p.chosen == nullptr) return usage_error("unknown command " + std::string(word));
            continue;
        }
        p.args.files.emplace_back(word);
    }
    if (p.help || p.version) return 0;
    if (p.chosen == nullptr) return usage_error("no command given");
    const command& c = *p.chosen;
    for (const auto& [name, v] : p.args.options) {
        if (name == "--port") continue;
        if (std::find(c.options.begin(), c.options.end(), name) == c.options.end())
            return usage_error(std::string(c.name) + " takes no option " + name);
    }
    for (const auto name : c.required)
        if (!p.args.has(std::string(name)))
            return usage_error(std::string(c.name) + " needs " + std::string(name));
    if (static_cast<int>(p.args.files.size()) != c.files)
        return usage_error("usage: axt-cli " + std::string(c.name) + " " + std::string(c.synopsis));
    return 0;
}

// A radio command's millisecond waits end as close to their deadlines as the system allows.
int run_command(const command& c, const arguments& args) {
    if (!c.uses_radio) return c.run(args);
    const precise_sleeps timing;
    return c.run(args);
}

}  // namespace

int run(int argc, char** argv) {
    error_program_name = std::string(program_name);
    ignore_file_size_signal();
    parsed p;
    if (const int status = parse(argc, argv, p); status != 0) return status;
    if (p.help) {
        print(help_text());
        return exit_ok;
    }
    if (p.version) {
        print(std::string(program_name) + " " + std::string(axt::program_version) + "\n");
        return exit_ok;
    }
    signal_hold_begin();
    axt::init_program_dir();
    axt::new_channel_list();
    if (p.chosen->uses_radio) {
        if (const int status = choose_port(p.args); status != exit_ok) {
            signal_hold_end();
            return status;
        }
        axt::fast_transfers = p.args.has("--fast");
        calibrate_bus();
    }
    const int status = run_command(*p.chosen, p.args);
    axt::release_port();  // the port is held only for the length of the command
    // A held signal ends the program as that signal would have, the port and files whole.
    if (const int sig = signal_hold_end()) end_as_signal(sig);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        message("cannot write standard output");
        return exit_file;
    }
    return status;
}

}  // namespace cli
