// axt-cli's radio: the port a command uses, the bus's pace, and the radio's records and
// memory as the radio commands read them. Each returns 0 or the exit status after the
// messages, unless it says otherwise.
#pragma once

#include <string>
#include <vector>

#include "axt/backup.h"
#include "axt/eeprom.h"
#include "axt/image.h"
#include "cli/cli.h"

namespace cli {

// The bus paced from calibra's report, as axt paces it, leaving no report behind.
void calibrate_bus();

// The printer port --port (or axt's choice) names, and whether it can be used.
int choose_port(const arguments& args);

// The port chosen, --fast taken and the bus paced, as every radio command starts.
int prepare_radio(const arguments& args);

// The capacity line of the radio's dialog without the blanks that pad it there.
std::string capacity_line();

int find_radio();

// Whether every filled row lies below the radio's capacity; false after the messages.
bool table_fits_radio();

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

}  // namespace cli
