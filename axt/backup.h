// Radio memory images: the whole EEPROM read in one piece per block, image files, and the
// backup of a radio's memory saved before anything is written into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace axt {

constexpr int eeprom_block_size = 256;
constexpr int eeprom_blocks = 8;
constexpr std::size_t smallest_image = 1024;  // a 20-channel radio
constexpr std::size_t largest_image = 2048;   // a 100-channel radio

// What a radio's memory held: blocks that did not answer read as FF. The image is as long
// as the highest block that answered needs, and never shorter than the smallest image.
struct radio_memory {
    std::vector<std::uint8_t> bytes;
    std::uint8_t answering = 0;  // bit b set: block b answered
};

// Reads every block with one sequential read (and one retry); expects the port chosen with
// set_port. answering is 0 when no block answered.
radio_memory read_radio_memory();

// $XDG_DATA_HOME/axt/backups, or ~/.local/share/axt/backups when that is unset or relative.
std::string backup_folder();

// Saves the bytes into a new file YYYYMMDD-HHMMSS.bin of the backup folder (a second file in
// the same second gets -2, -3, ...), the folders made 0700, through a temporary file. The
// file's path, or empty when it could not be saved (no message shown).
std::string save_backup(const std::vector<std::uint8_t>& bytes);

// Reads the radio's memory and saves it as a backup; 0 after "Cannot Save Radio Backup;
// Radio Not Written" was shown.
int backup_radio();

// A radio image is 1024 to 2048 bytes in steps of 256.
bool is_radio_image_size(std::size_t size);
// Reads an image file; false with a message naming the file.
bool read_image_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error);
// Writes an image file through a temporary file in its folder and a rename.
bool write_image_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace axt
