// axt-cli: the commands, their table, the command line and the exit statuses.
#include "cli/cli.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "platform/lpt/lpt.h"
#include "platform/lpt/radio_image.h"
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

// A CHIRP CSV file or a radio image into the table, as axt's Open takes it in (a CSV file
// gives no options: a new table's stay). Every fault is a line on standard error; false when
// there was any, the table then as it was.
bool import_table(axt::plan_kind kind, const std::string& name, std::string_view bytes) {
    axt::channel_plan plan = axt::current_plan();
    const std::vector<axt::plan_fault> faults = axt::import_plan(kind, name, bytes, plan);
    for (const axt::plan_fault& fault : faults) message(axt::fault_line(name, fault));
    if (!faults.empty()) return false;
    axt::install_plan(plan);
    return true;
}

// The bytes of a file a command reads; false after the message naming it.
bool read_input(const std::string& name, std::string& bytes) {
    if (dos_read_bytes(name, bytes)) return true;
    message(name + ": File Not Found or Cannot Open File");
    return false;
}

// The table and options from a channel file, a CHIRP CSV file or a radio image, told apart
// as axt's Open tells them; false after the messages.
bool load_table(const std::string& name) {
    std::string bytes;
    if (!dos_read_bytes(name, bytes)) return axt::read_channel_file(name) == 1;
    const axt::plan_kind kind = axt::kind_of_plan(name, bytes);
    if (kind == axt::plan_kind::channel_file) return axt::read_channel_file(name) == 1;
    return import_table(kind, name, bytes);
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
// first step that fails (its status) or at a held signal.
template <typename step_fn>
int each_channel(const char* format, step_fn step) {
    progress_line progress;
    for (int i = 0; i < axt::max_channel; ++i) {
        if (interrupted()) return exit_interrupted;
        progress.show(format, i, i);
        if (const int status = step(i); status != exit_ok) return status;
        progress.show(format, i, i + 1);
    }
    return exit_ok;
}

// ---- the radio -----------------------------------------------------------------------------

// The bus is paced from calibra's report as axt paces it; the report lives in a private
// folder that is removed again, so no clock.dat is left anywhere.
void calibrate_bus() {
    std::string folder = std::filesystem::temp_directory_path().string() + "/axt-cli-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) return;
    const std::string report = folder + "/clock.dat";
    if (dos_run_to_file(dos_program_dir() + "calibra", report) >= 0)
        axt::calibrate_from_report(report);
    ::unlink(report.c_str());
    ::rmdir(folder.c_str());
}

// LPT1..LPT3 choose that port; any other value is what AXT_LPT1 would say, and LPT1 is it.
bool choose_port(const arguments& args) {
    if (!args.has("--port")) {
        axt::load_printer_port();
        return true;
    }
    const std::string& port = args.value("--port");
    if (port.size() == 4 && (port.starts_with("LPT") || port.starts_with("lpt")) &&
        port[3] >= '1' && port[3] <= '3') {
        axt::printer_port = port[3] - '0';
        return true;
    }
    if (port.empty()) return false;
    ::setenv("AXT_LPT1", port.c_str(), 1);
    axt::printer_port = 1;
    return true;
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

// Whether the radio's record holds what row `number` of the table holds, by decoded value.
bool record_matches_row(const axt::channel_block& block, int number) {
    axt::channel_row row{};
    switch (axt::decode_channel_row(block, number, row)) {
    case axt::record_kind::empty: return axt::is_filled_row(number) == 0;
    case axt::record_kind::invalid: return false;
    case axt::record_kind::channel: break;
    }
    return row == axt::channel_list[static_cast<std::size_t>(number)];
}

// The two options as the radio's information block holds them, the table's left alone.
struct radio_options {
    int lcd = 0, protect = 0;
};
radio_options options_in_info_block() {
    radio_options radio;
    axt::options_from_info_block(axt::info_block, radio.lcd, radio.protect);
    return radio;
}

bool options_match_info_block() {
    const radio_options radio = options_in_info_block();
    return radio.lcd == axt::lcd_display && radio.protect == axt::write_protect;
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
            record.fill(0xFF);  // beyond what answered: matches no row, so it is written
    }
    return records;
}

// The whole memory; a radio with a damaged information block can still be saved and mended.
int read_memory(axt::radio_memory& memory) {
    if (axt::port_found() == 0) return exit_no_radio;
    memory = axt::read_radio_memory();
    if (memory.answering == 0) {
        error_panel("The Unit is Not Responding");
        return exit_no_radio;
    }
    if (memory.failed_at < 0) return exit_ok;
    char text[48];
    std::snprintf(text, sizeof text, "Read Operation Failed; Address %03X", memory.failed_at);
    error_panel(text);
    return exit_transfer;
}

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
    return axt::write_channel_file(args.value("-o")) == 1 ? exit_ok : exit_file;
}

int command_write(const arguments& args) {
    if (!load_table(args.files[0])) return exit_file;
    if (const int status = find_radio(); status != 0) return status;
    if (axt::first_channel_beyond_capacity() >= 0) {
        message(axt::capacity_message());
        message(capacity_line());
        return exit_capacity;
    }
    const bool backed_up = !args.has("--no-backup");
    axt::radio_memory memory;
    if (backed_up && axt::backup_radio(memory) == 0) return exit_file;
    if (interrupted()) return exit_interrupted;

    // The backup has just read every record; without one they are read now.
    const bool changed_only = args.has("--changed-only");
    std::vector<axt::channel_block> records;
    if (changed_only && backed_up) records = records_in(memory);
    if (changed_only && !backed_up)
        if (const int status = read_records(records); status != 0) return status;
    if (!changed_only || !options_match_info_block()) {
        axt::options_into_info_block(axt::info_block, axt::lcd_display, axt::write_protect);
        if (axt::write_info_block() == 0) return exit_transfer;
    }
    return each_channel(writing_format, [&](int i) {
        const bool unchanged =
            changed_only && record_matches_row(records[static_cast<std::size_t>(i)], i);
        return !unchanged && axt::write_channel(i) == 0 ? exit_transfer : exit_ok;
    });
}

int command_verify(const arguments& args) {
    if (!load_table(args.files[0])) return exit_file;
    if (const int status = find_radio(); status != 0) return status;
    std::vector<axt::channel_block> records;
    if (const int status = read_records(records); status != 0) return status;
    std::string differences;
    const radio_options radio = options_in_info_block();
    if (radio.lcd != axt::lcd_display) differences += "LCD Display\n";
    if (radio.protect != axt::write_protect) differences += "Protect\n";
    for (int i = 0; i < axt::channel_count; ++i) {
        const bool same = i < axt::max_channel
                              ? record_matches_row(records[static_cast<std::size_t>(i)], i)
                              : axt::is_filled_row(i) == 0;
        if (!same) {
            char number[8];
            std::snprintf(number, sizeof number, "%3.3d\n", i);
            differences += number;
        }
    }
    print(differences);
    return differences.empty() ? exit_ok : exit_differs;
}

int command_backup(const arguments& args) {
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != 0) return status;
    if (interrupted()) return exit_interrupted;
    if (!axt::write_image_file(args.value("-o"), memory.bytes)) {
        error_panel("Cannot Open File For Output");
        return exit_file;
    }
    return exit_ok;
}

// The message for a byte that would not go in: the channel whose record holds it, else the
// information block, else the address.
void restore_failed(std::size_t address) {
    if (address >= 0x300 && address < 0x310) {
        error_panel("Information Block Write Failed");
        return;
    }
    for (int channel = 0; channel < 100; ++channel) {
        const std::size_t first = axt::calc_addr(channel);
        if (address >= first && address < first + 8) {
            axt::diagnostic_error("Write Operation Failed; Channel %d", channel);
            return;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "Write Operation Failed; Address %03zX", address);
    error_panel(text);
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
    if (!args.has("--no-backup") && axt::save_backup(memory.bytes).empty()) {
        error_panel(axt::backup_failed_message);
        return exit_file;
    }
    // Pieces of 8 bytes never cross a page of any 24Cxx; only the bytes that differ travel.
    constexpr std::size_t piece = 8;
    const std::size_t size = std::min(image.size(), memory.bytes.size());
    for (std::size_t at = 0; at < size; at += piece) {
        if (interrupted()) return exit_interrupted;
        const auto block = static_cast<int>(at / axt::eeprom_block_size);
        if ((memory.answering & (1u << block)) == 0) continue;
        if (std::equal(image.begin() + static_cast<std::ptrdiff_t>(at),
                       image.begin() + static_cast<std::ptrdiff_t>(at + piece),
                       memory.bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            continue;
        const auto address = static_cast<std::uint16_t>(at);
        if (axt::fast_transfers && axt::piece_write(image.data() + at, address, piece) == 1)
            continue;
        for (std::size_t i = at; i < at + piece; ++i) {
            if (image[i] == memory.bytes[i]) continue;
            const auto a = static_cast<std::uint16_t>(i);
            if (axt::block_write(&image[i], a, 1) != 1 && axt::block_write(&image[i], a, 1) != 1) {
                restore_failed(i);
                return exit_transfer;
            }
        }
    }
    return exit_ok;
}

int command_list(const arguments& args) {
    if (!load_table(args.files[0])) return exit_file;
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
    return axt::write_whole_file(args.value("-o"), csv) == 1 ? exit_ok : exit_file;
}

int command_import(const arguments& args) {
    const std::string& name = args.files[0];
    std::string bytes;
    if (!read_input(name, bytes)) return exit_file;
    // Named as a CSV file, it is read as one even when its header does not begin the line
    // with Location: its columns are found by name.
    const axt::plan_kind kind =
        axt::is_image_name(name) ? axt::plan_kind::radio_image : axt::plan_kind::chirp_csv;
    if (!import_table(kind, name, bytes)) return exit_file;
    return axt::write_channel_file(args.value("-o")) == 1 ? exit_ok : exit_file;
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
            message(error);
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
    if (!load_table(args.files[0])) return exit_file;
    std::string error;
    if (!axt::encode_image(axt::current_plan(), image, error)) {
        message(error);
        return exit_capacity;
    }
    const std::string& out = args.value("-o");
    const std::string bytes = axt::image_file_bytes(out, image);
    return axt::write_whole_file(out, bytes) == 1 ? exit_ok : exit_file;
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
        {"backup", "-o IMAGE [--fast]", "the radio's whole memory as a raw image", 0,
         {"-o", "--fast"}, {"-o"}, true, command_backup},
        {"restore", "IMAGE [--fast] [--no-backup]",
         "write back the bytes of an image that differ, verified", 1,
         {"--fast", "--no-backup"}, {}, true, command_restore},
        {"list", "FILE [--csv]",
         "the table as UTF-8 text, one channel a line; --csv: as CHIRP CSV", 1, {"--csv"}, {},
         false, command_list},
        {"export", "FILE -o OUT.csv", "the table as a CHIRP CSV file", 1, {"-o"}, {"-o"}, false,
         command_export},
        {"import", "IN.csv -o FILE", "a CHIRP CSV file or a radio image into a channel file", 1,
         {"-o"}, {"-o"}, false, command_import},
        {"image", "FILE -o IMAGE [--from IMAGE | --size N]",
         "the table in a radio image as a Write puts it in a radio (.hex: Intel HEX)", 1,
         {"-o", "--from", "--size"}, {"-o"}, false, command_image},
    };
    return table;
}

// Options and whether each takes a value.
struct option_kind {
    std::string_view name;
    bool takes_value;
};
constexpr std::array<option_kind, 8> known_options = {{
    {"--port", true},
    {"-o", true},
    {"--fast", false},
    {"--changed-only", false},
    {"--no-backup", false},
    {"--csv", false},
    {"--from", true},
    {"--size", true},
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
        "Exit status: 0 success, exactly as said; 1 verify found differences; 2 usage (a\n"
        "port of no known kind or a bad simulator option included); 3 a file cannot be\n"
        "read, parsed or written; 4 the port cannot be opened or no radio answers; 5 a\n"
        "transfer failed; 6 the table does not fit the radio or the image, or restore's\n"
        "image is not the radio's size; 130, 143 stopped by SIGINT (Ctrl-C) or SIGTERM.\n"
        "man axt-cli lists them per command.\n";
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
        if (!choose_port(p.args)) {
            signal_hold_end();
            return usage_error("option --port needs a port");
        }
        axt::fast_transfers = p.args.has("--fast");
        calibrate_bus();
    }
    const int status = run_command(*p.chosen, p.args);
    lpt_close_all();  // the port is held only for the length of the command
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
