// axt-cli program's workers: each programs the radios of one port, in a process of its own,
// and tells the parent what it does in reports on its standard error, between its messages.
#include "cli/program_worker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "axt/backup.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "platform/link/link.h"
#include "platform/link/link_description.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"

namespace cli {

namespace {

// How often a waiting worker asks whether a radio answers: a new one is seen within 0.5 s.
constexpr auto poll_interval = std::chrono::milliseconds(100);

// ---- the reports, as the worker writes them and the parent reads them ----------------------

// On the worker's standard error, the stream its messages take, so the two keep their order.
void report(std::initializer_list<std::string_view> fields) {
    std::string line(1, report_mark);
    bool first = true;
    for (const std::string_view f : fields) {
        if (!first) line += '\t';
        line += escape_field(f);
        first = false;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// ---- the worker: the radios of one port ------------------------------------------------------

struct radio_outcome {
    bool already = false;  // it held the plan: nothing was written
    int channels = 0;      // channels written
    std::string backup;    // the backup's path; empty when none was taken
};

// The memory read back after the write, byte for byte where a Write puts bytes: the
// information block and every record.
int holds_exactly(const axt::radio_image& written) {
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != exit_ok) return status;
    const auto same = [&](std::size_t at, std::size_t length) {
        return at + length <= memory.bytes.size() && at + length <= written.size() &&
               std::equal(written.begin() + static_cast<std::ptrdiff_t>(at),
                          written.begin() + static_cast<std::ptrdiff_t>(at + length),
                          memory.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (!same(axt::info_address, axt::info_length)) {
        radio_message("Information Block Reads Back Otherwise Than Written");
        return exit_transfer;
    }
    for (int i = 0; i < axt::max_channel; ++i)
        if (!same(axt::calc_addr(i), sizeof(axt::channel_block))) {
            axt::diagnostic_error("Channel %d Reads Back Otherwise Than Written", i);
            return exit_transfer;
        }
    return exit_ok;
}

// One radio: found, its capacity checked and its memory read; left as it is when it already
// holds what a Write of the plan leaves, else backed up, written whole and read back.
int program_radio(const arguments& port_args, radio_outcome& outcome) {
    report({"reading"});
    if (const int status = find_radio(); status != exit_ok) return status;
    if (!table_fits_radio(port_args.files[0])) return exit_capacity;
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != exit_ok) return status;
    const axt::radio_image radio = radio_as_read(records_in(memory));
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != exit_ok) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    outcome.already = !differ.lcd_display && !differ.write_protect && differ.channels.empty();
    if (outcome.already) return exit_ok;

    radio_changes changes{"program", port_args, {}, false, 0, axt::max_channel};
    if (interrupted()) return changes.stopped();
    std::string error;
    changes.backup = outcome.backup = axt::save_backup(memory.bytes, error);
    if (changes.backup.empty()) return backup_failed(error, exit_file);
    if (interrupted()) return changes.stopped();
    const int status = put_image(
        written, changes, [](int) { return true; },
        [](int channel) { report({"writing", std::to_string(channel)}); });
    outcome.channels = changes.stored;
    if (status != exit_ok) return changes.ended(status);
    report({"verifying"});
    return holds_exactly(written);
}

// What the chosen port holds now, as the wait for the next radio sees it.
struct port_holds {
    bool radio = false;     // the device holding the information block acknowledges a read
    std::string not_radio;  // else what is there that is no radio; empty: nothing is there
};

// A simulated radio taken out of the adapter is its image gone.
bool simulated_radio_taken_out() {
    link_description d;
    std::string error;
    struct stat st {};
    return link_parse_description(lpt_description(axt::printer_port), d, error) &&
           d.backend != nullptr && d.backend->name == "sim" && ::stat(d.path.c_str(), &st) != 0 && errno == ENOENT;
}

// Looks at the port without a message: its link opens (or why not), and a radio's
// information block answers, or only some other memory.
port_holds what_port_holds() {
    port_holds holds;
    axt::set_port();
    if (axt::port == 0) {
        if (!simulated_radio_taken_out()) holds.not_radio = lpt_missing_reason(axt::printer_port);
    } else {
        std::uint8_t byte = 0;
        holds.radio = axt::block_read(&byte, axt::info_address, 1) == 1;
        if (!holds.radio && axt::block_read(&byte, 0, 1) == 1)
            holds.not_radio = "a memory answers that does not answer as a radio does "
                              "(no information block at 0x300)";
    }
    axt::release_port();
    return holds;
}

// Waits until the radio on the port is taken out and another put in; false when a signal
// stopped the wait, after saying so. What is put in that is no radio is said, once for each
// time it is put in, and waited past.
bool next_radio_put_in() {
    for (const bool wanted : {false, true}) {
        report({wanted ? "put-in" : "take-out"});
        std::string said;
        for (;;) {
            const port_holds holds = what_port_holds();
            if (holds.radio == wanted) break;
            if (wanted && holds.not_radio != said) {
                if (!holds.not_radio.empty())
                    message(escape_controls(holds.not_radio) + "; put a radio in");
                said = holds.not_radio;
            }
            if (interrupted()) {
                message("program stopped while waiting for the next radio");
                return false;
            }
            std::this_thread::sleep_for(poll_interval);
        }
    }
    return true;
}

const char* result_of(int status, const radio_outcome& outcome) {
    if (status == exit_interrupted) return "stopped";
    if (status != exit_ok) return "failed";
    return outcome.already ? "already" : "ok";
}

}  // namespace

std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(unescape_field(line.substr(at, tab - at)));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

// The worker's whole life; it ends the process with 0, or exit_interrupted when stopped.
[[noreturn]] void run_worker(const arguments& args, const std::string& port, int radios) {
    arguments port_args = args;
    port_args.options["--port"] = port;
    port_args.ports = {port};
    const precise_sleeps timing;
    messages_name_the_port(false);  // the parent names the port of each line
    if (choose_port(port_args) != exit_ok) ::_exit(exit_usage);  // checked before the fork
    for (int k = 0; k < radios; ++k) {
        if (k == 1) printer_port_missing_image_is_no_radio(axt::printer_port);
        if (k > 0 && !next_radio_put_in()) {
            report({"stopped"});
            ::_exit(exit_interrupted);
        }
        report({"begin"});
        radio_outcome outcome;
        const int status = program_radio(port_args, outcome);
        axt::release_port();
        report({"end", result_of(status, outcome), std::to_string(outcome.channels),
                outcome.backup});
        if (status == exit_interrupted) ::_exit(exit_interrupted);
    }
    ::_exit(exit_ok);
}

}  // namespace cli
