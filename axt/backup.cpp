// Radio memory images and the backups saved before a Write.
#include "axt/backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "axt/axt.h"
#include "axt/config.h"
#include "axt/eeprom.h"
#include "platform/kit/kit.h"
#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

namespace axt {

namespace {

constexpr int most_backups_in_one_second = 1000;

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
        if (piece_read(into + at, a, piece) != 1 && piece_read(into + at, a, piece) != 1)
            return a;
    }
    return -1;
}

}  // namespace

radio_memory read_radio_memory() {
    radio_memory m;
    std::vector<std::uint8_t> all(radio_image_largest, 0xFF);
    int highest = -1;
    for (int block = 0; block < eeprom_blocks; ++block) {
        std::uint8_t* at = all.data() + block * eeprom_block_size;
        const int failed = unread_piece(at, block);
        if (failed >= 0) {
            std::fill(at, at + eeprom_block_size, std::uint8_t{0xFF});
            // A block that answered and then stopped is a broken transfer, not a missing block.
            if (failed != block * eeprom_block_size && m.failed_at < 0) m.failed_at = failed;
            continue;
        }
        m.answering = static_cast<std::uint8_t>(m.answering | (1u << block));
        highest = block;
    }
    const std::size_t size =
        std::max(radio_image_smallest, static_cast<std::size_t>(highest + 1) * eeprom_block_size);
    m.bytes.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    return m;
}

std::string backup_folder() {
    return user_folder("XDG_DATA_HOME", ".local/share") + "/axt/backups";
}

std::string save_backup(const std::vector<std::uint8_t>& bytes) {
    const std::string folder = backup_folder();
    if (!make_private_folders(folder)) return {};
    const std::string stem = folder + "/" + backup_stem();
    temporary_file t;
    if (!t.create_beside(stem + ".bin") || !t.write_durably(bytes)) return {};
    // A link never replaces a file, so two backups in one second both stay.
    for (int n = 1; n <= most_backups_in_one_second; ++n) {
        const std::string name = n == 1 ? stem + ".bin" : stem + "-" + std::to_string(n) + ".bin";
        if (t.link_to(name)) return name;
        if (errno != EEXIST) return {};
    }
    return {};
}

int backup_radio(radio_memory& m) {
    m = read_radio_memory();
    if (m.answering != 0 && m.failed_at < 0 && !save_backup(m.bytes).empty()) return 1;
    error_panel(backup_failed_message);
    return 0;
}

bool read_image_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    struct stat st {};
    const unique_fd file = open_regular_file(path, O_RDONLY, st);
    if (!file.valid()) {
        error = "cannot open radio image " + path + ": " +
                (st.st_mode != 0 ? "not a regular file" : std::strerror(errno));
        return false;
    }
    if (!is_radio_image_size(static_cast<std::size_t>(st.st_size))) {
        error = radio_image_size_error(path, st.st_size);
        return false;
    }
    bytes.assign(static_cast<std::size_t>(st.st_size), 0xFF);
    if (read_fully(file.get(), bytes)) return true;
    error = "cannot read radio image " + path;
    return false;
}

bool write_image_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    temporary_file t;
    return t.create_beside(path) && t.write_durably(bytes) &&
           ::fchmod(t.fd(), new_file_mode()) == 0 && t.rename_to(path);
}

}  // namespace axt
