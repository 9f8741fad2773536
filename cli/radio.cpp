// axt-cli's radio: the port a command uses, the bus paced as axt paces it, and the radio's
// records and memory as the radio commands read them.
#include "cli/radio.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "axt/channel.h"
#include "axt/config.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "axt/main.h"
#include "cli/files.h"
#include "cli/output.h"
#include "platform/link/link_description.h"
#include "platform/os/escape.h"
#include "platform/os/files.h"
#include "platform/kit/kit.h"
#include "platform/pc/pc.h"

namespace cli {

namespace {

// A private folder of a unique name in `parent`; empty with errno when none could be made.
std::string private_folder_in(const std::string& parent) {
    std::string folder = parent + "/axt-cli-XXXXXX";
    return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

int read_record(int number, axt::channel_block& block) {
    if (axt::fetch_channel_block(number, block) == 1) return exit_ok;
    axt::diagnostic_error(axt::read_failed_message, number);
    return exit_transfer;
}

}  // namespace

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
        message("temporary folder " + escape_controls(wanted) + ": " + reason + "; " +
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

int parse_port(const std::string& port, link_description& d) {
    if (port.empty()) return usage_error("option --port needs a port");
    std::string error;
    if (!link_parse_description(port, d, error)) return usage_error("--port: " + escape_controls(error));
    return exit_ok;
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
        link_description d;
        if (const int status = parse_port(port, d); status != exit_ok) return status;
        if (d.names_printer_port()) {
            axt::printer_port = d.number;
        } else {
            bind_printer_port(1, "--port", port, port);
            axt::printer_port = 1;
        }
    }
    std::string error;
    if (!lpt_description_usable(axt::printer_port, error)) return usage_error(escape_controls(error));
    return exit_ok;
}

int prepare_radio(const arguments& args) {
    if (const int status = choose_port(args); status != exit_ok) return status;
    axt::fast_transfers = args.has("--fast");
    calibrate_bus();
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

namespace {

bool port_named = true;

// The port is there: what is said from now on is about the radio on it.
int port_present() {
    if (axt::port_found() == 0) return exit_no_radio;
    if (port_named) error_subject = escape_controls(lpt_name(axt::printer_port));
    return exit_ok;
}

}  // namespace

void messages_name_the_port(bool named) { port_named = named; }

void radio_message(const std::string& text) {
    message(about_error_subject(text));
}

int find_radio() {
    if (const int status = port_present(); status != exit_ok) return status;
    return axt::parse_info_block() == 1 ? exit_ok : exit_no_radio;
}

// A filled row at or beyond the radio's capacity: the capacity check's explanation and the
// capacity; false after them.
bool table_fits_radio(const std::string& plan) {
    if (axt::first_channel_beyond_capacity() < 0) return true;
    file_message(plan, axt::capacity_message());
    file_message(plan, capacity_line());
    return false;
}

int read_radio_table() {
    if (const int status = find_radio(); status != 0) return status;
    axt::new_channel_list();
    const int status = each_channel(
        axt::reading_format, [](int i) { return axt::read_channel(i) == 0 ? exit_transfer : exit_ok; });
    if (status != exit_ok) return status;
    axt::options_from_info_block(axt::info_block, axt::lcd_display, axt::write_protect);
    return exit_ok;
}

// The records of every channel the radio holds, as it holds them.
int read_records(std::vector<axt::channel_block>& records) {
    records.assign(axt::max_channel, {});
    return each_channel(axt::reading_format, [&records](int i) {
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
    if (const int status = port_present(); status != exit_ok) return status;
    memory = axt::read_radio_memory();
    if (!memory.whole()) {
        radio_message(axt::memory_fault(memory));
        axt::show_link_fault();
    }
    return memory_status(memory);
}

int backup_failed(const std::string& reason, int status) {
    // A backup fails at the radio or at its file.
    if (status == exit_file) {
        message(reason);
    } else {
        radio_message(reason);
        axt::show_link_fault();
    }
    message(axt::backup_failed_message);
    return status;
}

std::string shell_word(const std::string& word) {
    const auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("/._,:+=@%-").find(c) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return word;
    // A byte the terminal could take for a command is written out as a message writes it,
    // in the $'...' quotes whose escapes a shell reads back as those bytes.
    const std::string escaped = escape_controls(word);
    std::string doubled;
    for (const char c : word) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
    if (escaped != doubled) {
        std::string quoted = "$'";
        for (const char c : escaped) quoted += c == '\'' ? std::string("\\'") : std::string(1, c);
        return quoted + "'";
    }
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int radio_changes::stopped() const {
    if (!changed && written == 0) {
        message(std::string(command) +
                " stopped before anything was written; the radio is as it was");
        return exit_interrupted;
    }
    message(std::string(command) + " stopped after " + std::to_string(written) + " of " +
            std::to_string(channels) + " channels were written");
    say_how_to_undo();
    return exit_interrupted;
}

int radio_changes::ended(int status) const {
    if (status == exit_interrupted) return stopped();
    if (status == exit_transfer && changed) say_how_to_undo();
    return status;
}

void radio_changes::say_how_to_undo() const {
    if (backup.empty()) {
        message("no backup was taken (--no-backup)");
        return;
    }
    std::string restore = "axt-cli";
    if (args.has("--port")) restore += " --port " + shell_word(args.value("--port"));
    message("to put the radio back as it was: " + restore + " restore " + shell_word(backup));
}

int channels_below(std::size_t address) {
    int count = 0;
    while (count < axt::max_channel && axt::calc_addr(count) < address) ++count;
    return count;
}

int write_fast(const axt::radio_image& image, const std::vector<std::uint16_t>& pages,
               radio_changes& changes, const std::function<int(std::uint16_t)>& written_below,
               bool channel_progress, const std::function<void(int)>& on_channel) {
    if (pages.empty()) return exit_ok;
    progress_line progress;
    changes.changed = true;
    const axt::pages_outcome outcome = axt::write_pages(image, pages, [&](std::uint16_t below) {
        changes.written = written_below(below);
        if (channel_progress) {
            const int done = channels_below(below);
            const int channel = std::min(done, axt::max_channel - 1);
            progress.show(axt::writing_format, channel, done);
            if (on_channel) on_channel(channel);
        }
        return !interrupted();
    });
    switch (outcome) {
    case axt::pages_outcome::written: return exit_ok;
    case axt::pages_outcome::failed: return exit_transfer;
    case axt::pages_outcome::stopped: return exit_interrupted;
    }
    return exit_transfer;
}

namespace {

// put_image with the fast transfers: the 16-byte pages that hold what is wanted, each run of
// them read back once.
int put_image_in_pages(const axt::radio_image& written, radio_changes& changes,
                       const std::function<bool(int)>& wanted,
                       const std::function<void(int)>& on_channel) {
    std::vector<int> channels;
    for (int i = 0; i < axt::max_channel; ++i)
        if (wanted(i)) channels.push_back(i);
    const auto pages = axt::pages_holding(wanted(-1), channels);
    const int status = write_fast(written, pages, changes, channels_below, true, on_channel);
    // Whole, the channels asked for went in; else as far as the runs written reached.
    changes.stored = status == exit_ok ? static_cast<int>(channels.size()) : changes.written;
    return status;
}

}  // namespace

int put_image(const axt::radio_image& written, radio_changes& changes,
              const std::function<bool(int)>& wanted, const std::function<void(int)>& on_channel) {
    if (axt::fast_transfers) return put_image_in_pages(written, changes, wanted, on_channel);
    if (wanted(-1)) {
        std::copy_n(written.begin() + axt::info_address, axt::info_block.size(),
                    axt::info_block.begin());
        changes.changed = true;
        if (axt::write_info_block() == 0) return exit_transfer;
    }
    return each_channel(axt::writing_format, [&](int i) {
        if (!wanted(i)) return exit_ok;
        if (on_channel) on_channel(i);
        changes.changed = true;
        if (axt::store_channel_block(i, axt::record_of(written, i)) == 0) return exit_transfer;
        ++changes.stored;
        return exit_ok;
    }, &changes.written);
}

}  // namespace cli
