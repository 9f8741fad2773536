// Radio memory images: the whole EEPROM read in one piece per block, image files, and the
// backup of a radio's memory saved before anything is written into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lpt/radio_image.h"

namespace axt {

constexpr int eeprom_block_size = 256;
constexpr int eeprom_blocks = 8;

// What a radio's memory held: blocks that did not answer read as FF. The image is as long
// as the highest block that answered needs, and never shorter than the smallest image.
struct radio_memory {
    std::vector<std::uint8_t> bytes;
    std::uint8_t answering = 0;  // bit b set: block b answered
    int failed_at = -1;          // a piece that did not come from a block that answered
};

// Reads every block in the largest pieces the link reads (each with one retry); expects the port
// chosen with set_port. answering is 0 when no block answered.
radio_memory read_radio_memory();

// $XDG_DATA_HOME/axt/backups, or ~/.local/share/axt/backups when that is unset or relative.
std::string backup_folder();

// Saves the bytes into a new file YYYYMMDD-HHMMSS.bin of the backup folder (a second file in
// the same second gets -2, -3, ...), the folders made 0700, through a temporary file. The
// file's path, or empty when it could not be saved (no message shown).
std::string save_backup(const std::vector<std::uint8_t>& bytes);

// Reads the radio's memory (kept in `read`) and saves it as a backup; 0 after
// backup_failed_message was shown (nothing answered, a block broke off, or the file could
// not be saved), and then nothing may be written into the radio.
int backup_radio(radio_memory& read);
constexpr const char* backup_failed_message = "Cannot Save Radio Backup; Radio Not Written";

// A radio image's sizes: is_radio_image_size of platform/lpt/radio_image.h.
// Reads an image file; false with a message naming the file.
bool read_image_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error);
// Writes an image file through a temporary file in its folder and a rename.
bool write_image_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace axt
