// axt-cli's radio: the port a command uses, the bus's pace, and the radio's records and
// memory as the radio commands read them. Each returns 0 or the exit status after the
// messages, unless it says otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "axt/backup.h"
#include "axt/eeprom.h"
#include "axt/image.h"
#include "cli/cli.h"
#include "platform/link/link_description.h"

namespace cli {

// The bus paced from calibra's report, as axt paces it, leaving no report behind.
void calibrate_bus();

// --port's value read as a port of a known kind into d; 0, or the usage error's status after
// its message. Every command's --port is read by it, and only by it.
int parse_port(const std::string& port, link_description& d);

// The printer port --port (or axt's choice) names, and whether it can be used.
int choose_port(const arguments& args);

// The port chosen, --fast taken and the bus paced, as every radio command starts.
int prepare_radio(const arguments& args);

// The capacity line of the radio's dialog without the blanks that pad it there.
std::string capacity_line();

// The radio on the chosen port found; from the port found on, every message about the radio
// names the port (unless the messages go to a parent that names it, as program's workers').
int find_radio();
void messages_name_the_port(bool named);
// A message about the radio, naming its port once it is found.
void radio_message(const std::string& text);

// Whether every filled row lies below the radio's capacity; false after the messages, which
// begin with the plan's path.
bool table_fits_radio(const std::string& plan);

// The radio's channels and options into the table, as read takes them.
int read_radio_table();

// The records of every channel the radio holds: read one by one under the progress line, or
// as a memory read found them.
int read_records(std::vector<axt::channel_block>& records);
std::vector<axt::channel_block> records_in(const axt::radio_memory& memory);

// The radio's information block and records in an image of its capacity.
axt::radio_image radio_as_read(const std::vector<axt::channel_block>& records);

// What a Write of the table leaves on that radio.
int written_over(const axt::radio_image& radio, axt::radio_image& written);

// The status of a memory read: 0 when it is whole.
int memory_status(const axt::radio_memory& memory);

// The radio's whole memory.
int read_memory(axt::radio_memory& memory);

// A backup that could not be taken: why, then that the radio is not written; the status.
int backup_failed(const std::string& reason, int status);

// A word as a shell reads it back: quoted when it holds more than plain path characters.
std::string shell_word(const std::string& word);

// How far a command that writes the radio (write, restore, program) has changed it, told when
// a signal stops it or a transfer fails once writing began: the channels written, and the
// command that puts back what the backup holds (on the port args' --port names).
struct radio_changes {
    std::string_view command;  // "write", "restore" or "program"
    const arguments& args;
    std::string backup;        // the backup's full path; empty when none was taken
    bool changed = false;      // a byte of the radio may have been written
    int written = 0;           // channels written
    int channels = 0;          // of those the command would write
    int stored = 0;            // records that went in (not those skipped as equal)

    // Says where the command stopped; exit_interrupted.
    int stopped() const;
    // The command's status, said: where it stopped (exit_interrupted), or after a failed
    // transfer (exit_transfer) once writing began, how to put the radio back.
    int ended(int status) const;

private:
    void say_how_to_undo() const;
};

// Puts `written` into the radio as a Write does, under the progress line: the information
// block first, then each channel's record, those that `wanted` asks for (-1 for the
// information block, else the channel's number); stops at the first that fails or at a held
// signal. on_channel, when given, hears of each channel before it goes.
// With the fast transfers it goes in the 16-byte pages that hold what is wanted.
int put_image(const axt::radio_image& written, radio_changes& changes,
              const std::function<bool(int)>& wanted,
              const std::function<void(int)>& on_channel = {});

// The channels of the radio whose records lie below the address.
int channels_below(std::size_t address);
// The pages given (EEPROM addresses of 16-byte pages) written with the fast transfers,
// changes.written following each run by written_below, with a Write's progress line by
// channel when channel_progress (on_channel hearing of each run's last channel): 0,
// exit_transfer after the message, or exit_interrupted at a held signal.
int write_fast(const axt::radio_image& image, const std::vector<std::uint16_t>& pages,
               radio_changes& changes, const std::function<int(std::uint16_t)>& written_below,
               bool channel_progress, const std::function<void(int)>& on_channel = {});

}  // namespace cli
