// Radio memory images: the whole EEPROM read in one piece per block, image files, and the
// backup of a radio's memory saved before anything is written into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/link/radio_image.h"

namespace axt {

// What a radio's memory held. The image is as long as the highest block that answered needs,
// and never shorter than the smallest image; it is whole when every block in it answered
// and every piece of them came. A block that did not answer reads as FF.
struct radio_memory {
    std::vector<std::uint8_t> bytes;
    std::uint8_t answering = 0;  // bit b set: block b answered
    // The first address of the image that was not read: a piece that did not come from a
    // block that answered, or the first byte of a block that did not answer below the end
    // of the image. -1 when there is none.
    int failed_at = -1;

    bool whole() const { return answering != 0 && failed_at < 0; }
};

// Reads every block in the largest pieces the link reads (each with one retry); expects the port
// chosen with set_port. answering is 0 when no block answered.
radio_memory read_radio_memory();
// The message of a memory that is not whole: not_responding_message when nothing
// answered, else "Read Operation Failed; Address 400" naming the first address not read.
std::string memory_fault(const radio_memory& memory);

// $XDG_DATA_HOME/axt/backups, or ~/.local/share/axt/backups when that is unset or relative.
std::string backup_folder();

// Saves the bytes into a new file YYYYMMDD-HHMMSS.bin of the backup folder (a second file in
// the same second gets -2, -3, ...), through a temporary file; the folder is made and
// checked as make_program_folder says. The file's full path, or empty with `error` naming the
// folder or file and why (no message shown).
std::string save_backup(const std::vector<std::uint8_t>& bytes, std::string& error);

// A backup taken before anything is written into a radio.
struct radio_backup {
    std::string path;    // the file saved; empty when there is none, and then nothing may be
                         // written into the radio
    std::string reason;  // why there is none: memory_fault, or the folder or file and why
};
// Reads the radio's memory (kept in `read`) and saves it as a backup when it is whole; no
// message shown.
radio_backup take_backup(radio_memory& read);
// take_backup, with backup_failed_message shown when it fails: 0 then; the file's full
// path in `path` otherwise.
int backup_radio(radio_memory& read, std::string& path);
constexpr const char* backup_failed_message = "Cannot Save Radio Backup; Radio Not Written";

// A radio image's sizes: is_radio_image_size of platform/link/radio_image.h.
// Reads an image file, Intel HEX when its name ends in .hex (any case), else raw bytes, of
// a radio image's size; false with a message naming the file.
bool read_image_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error);

}  // namespace axt
