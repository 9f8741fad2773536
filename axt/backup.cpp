// Radio memory images and the backups saved before a Write.
#include "axt/backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "axt/axt.h"
#include "axt/config.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "platform/kit/kit.h"
#include "platform/os/escape.h"
#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

namespace axt {

namespace {

constexpr int most_backups_in_one_second = 1000;
// Far more than the Intel HEX of the largest image takes even at one byte a record; a
// larger file is no image of ours, and is not read into memory.
constexpr std::size_t largest_hex_file = 1u << 20;
constexpr const char* data_variable = "XDG_DATA_HOME";
constexpr const char* data_fallback = ".local/share";
constexpr std::string_view backups_below = "backups";

std::string backup_stem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Reads a block piece by piece: the address of the first piece that would not come (after
// one retry), or -1 when the whole block came.
int unread_piece(std::uint8_t* into, int block) {
    const auto address = static_cast<std::uint16_t>(block * eeprom_block_size);
    // A block is read in the largest pieces the link reads.
    const int piece = largest_read_piece();
    for (int at = 0; at < eeprom_block_size; at += piece) {
        const auto a = static_cast<std::uint16_t>(address + at);
        if (!with_one_retry(piece_read, into + at, a, piece)) return a;
    }
    return -1;
}

}  // namespace

radio_memory read_radio_memory() {
    radio_memory m;
    std::vector<std::uint8_t> all(radio_image_largest, 0xFF);
    int highest = -1;
    unsigned silent = 0;  // bit b set: block b did not answer at all
    for (int block = 0; block < eeprom_blocks; ++block) {
        std::uint8_t* at = all.data() + block * eeprom_block_size;
        const int failed = unread_piece(at, block);
        if (failed >= 0) {
            std::fill(at, at + eeprom_block_size, std::uint8_t{0xFF});
            // A block that answered and then stopped is a broken transfer, not a missing block.
            if (failed == block * eeprom_block_size) silent |= 1u << block;
            else if (m.failed_at < 0) m.failed_at = failed;
            continue;
        }
        m.answering = static_cast<std::uint8_t>(m.answering | (1u << block));
        highest = block;
    }
    const std::size_t size =
        std::max(radio_image_smallest, static_cast<std::size_t>(highest + 1) * eeprom_block_size);
    m.bytes.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    // A block missing inside the image would stand in it as FF the radio never held.
    if (m.answering == 0) return m;
    const int blocks = static_cast<int>(size) / eeprom_block_size;
    for (int block = 0; block < blocks; ++block)
        if ((silent & (1u << block)) != 0) {
            const int first = block * eeprom_block_size;
            if (m.failed_at < 0 || first < m.failed_at) m.failed_at = first;
            break;
        }
    return m;
}

std::string memory_fault(const radio_memory& memory) {
    if (memory.answering == 0) return not_responding_message;
    if (memory.failed_at < 0) return {};
    char text[48];
    std::snprintf(text, sizeof text, "Read Operation Failed; Address %03X", memory.failed_at);
    return text;
}

std::string backup_folder() { return program_folder_path(data_variable, data_fallback, backups_below); }

std::string save_backup(const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string folder = make_program_folder(data_variable, data_fallback, backups_below, error);
    if (folder.empty()) return {};
    const std::string stem = folder + "/" + backup_stem();
    temporary_file t;
    if (!t.create_beside(stem + ".bin") || !t.write_durably(bytes)) {
        error = folder + ": " + std::strerror(errno);
        return {};
    }
    // A link never replaces a file, so two backups in one second both stay.
    for (int n = 1; n <= most_backups_in_one_second; ++n) {
        const std::string name = n == 1 ? stem + ".bin" : stem + "-" + std::to_string(n) + ".bin";
        if (t.link_to(name)) return name;
        if (errno != EEXIST) {
            error = name + ": " + std::strerror(errno);
            return {};
        }
    }
    error = stem + ".bin: " + std::strerror(EEXIST);
    return {};
}

radio_backup take_backup(radio_memory& m) {
    m = read_radio_memory();
    radio_backup b;
    if (!m.whole()) {
        b.reason = memory_fault(m);
        return b;
    }
    b.path = save_backup(m.bytes, b.reason);
    return b;
}

int backup_radio(radio_memory& m, std::string& path) {
    path = take_backup(m).path;
    if (!path.empty()) return 1;
    show_link_fault();
    error_panel(backup_failed_message);
    return 0;
}

bool read_image_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    const std::string shown = escape_controls(path);
    struct stat st {};
    const unique_fd file = open_regular_file(path, O_RDONLY, st);
    if (!file.valid()) {
        error = shown + ": " + cannot_open_message + " (" +
                (st.st_mode != 0 ? "not a regular file" : std::strerror(errno)) + ")";
        return false;
    }
    const bool hex = is_hex_name(path);
    const auto file_size = static_cast<std::size_t>(st.st_size);
    if (hex && file_size > largest_hex_file) {
        error = shown + ": too large (" + std::to_string(file_size) + " bytes; the limit is " +
                std::to_string(largest_hex_file) + ")";
        return false;
    }
    if (!hex && !is_radio_image_size(file_size)) {
        error = shown + ": " + image_size_fault(file_size);
        return false;
    }
    std::vector<std::uint8_t> contents(file_size);
    if (!read_fully(file.get(), contents)) {
        error = shown + ": " + cannot_open_message + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (!hex) {
        bytes = std::move(contents);
        return true;
    }
    const std::string_view text(reinterpret_cast<const char*>(contents.data()), contents.size());
    if (!image_of_file_bytes(path, text, bytes, error)) {
        error = shown + ": " + error;
        return false;
    }
    error = image_size_fault(bytes.size());
    if (error.empty()) return true;
    error = shown + ": " + error;
    return false;
}

}  // namespace axt
