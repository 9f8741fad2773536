// axt-cli's files: reading and writing them as axt's Open and Save do, and the file commands
// (list, export, import, image), which never touch the radio.
#include "cli/files.h"

#include <algorithm>
#include <cstring>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/chirp.h"
#include "axt/eeprom.h"
#include "axt/image.h"
#include "axt/main.h"
#include "axt/plan.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "platform/link/radio_image.h"
#include "platform/os/escape.h"
#include "platform/pc/pc.h"

namespace cli {

namespace {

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

std::string row_text(int number) {
    const auto& row = axt::channel_list[static_cast<std::size_t>(number)];
    return std::string(row.data(), strnlen(row.data(), axt::row_length));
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
            return usage_error("--size must be 1024 to 2048 in steps of 256, not " +
                               escape_controls(text));
    }
    image = factory_radio_image(size);
    return exit_ok;
}

}  // namespace

losses losses_of(const arguments& args) {
    return args.has("--strict") ? losses::refused : losses::noted;
}

std::string case_twin_note(const std::string& name) {
    const std::string twin = dos_case_twin(name);
    return twin.empty() ? std::string() : "; " + escape_controls(twin) + " differs only in case";
}

void file_message(const std::string& name, std::string_view text) {
    message(escape_controls(name) + ": " + std::string(text) + case_twin_note(name));
}

// The table and options from a channel file, a CHIRP CSV file or a radio image, told apart
// as axt's Open tells them (the kind it was, where asked); false after the messages.
bool load_table(const std::string& name, losses taken, axt::plan_kind* kind_read) {
    std::string bytes;
    if (!read_input(name, bytes)) return false;
    const axt::plan_kind kind = axt::kind_of_plan(name, bytes);
    if (kind_read != nullptr) *kind_read = kind;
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
    std::string text = fault.message;
    if (!fault.reason.empty()) text += " (" + fault.reason + ")";
    file_message(path, text);
    return false;
}

// A table that no record holds exactly is refused before the radio is touched, naming the
// file and the first channel a Write would alter; false after the message.
bool table_held_exactly(const std::string& file) {
    const std::string unheld = axt::unheld_channel_text(axt::channel_list);
    if (unheld.empty()) return true;
    file_message(file, unheld);
    return false;
}

// ---- the file commands ---------------------------------------------------------------------

int command_list(const arguments& args) {
    if (!load_table(args.files[0], losses_of(args))) return exit_file;
    if (args.has("--csv")) {
        const axt::channel_plan plan = axt::current_plan();
        for (const std::string& loss : axt::csv_losses(plan)) file_message(args.files[0], loss);
        print(axt::chirp_csv(plan));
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
    const axt::channel_plan plan = axt::current_plan();
    if (!save_output(args.value("-o"), axt::chirp_csv(plan), axt::file_form::bytes)) return exit_file;
    for (const std::string& loss : axt::csv_losses(plan)) file_message(args.files[0], loss);
    return exit_ok;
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

int command_image(const arguments& args) {
    axt::radio_image image;
    if (const int status = starting_image(args, image); status != exit_ok) return status;
    if (!load_table(args.files[0], losses_of(args))) return exit_file;
    if (!table_held_exactly(args.files[0])) return exit_capacity;
    std::string error;
    if (!axt::encode_image(axt::current_plan(), image, error)) {
        file_message(args.files[0], error);
        return exit_capacity;
    }
    const std::string& out = args.value("-o");
    return save_output(out, axt::image_file_bytes(out, image), axt::file_form::bytes) ? exit_ok
                                                                                    : exit_file;
}

}  // namespace cli
