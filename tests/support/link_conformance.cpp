/*
 * Checks a back end by running the EEPROM module's transfers on LPT1 against a radio that the rig
 * sets up. A case typically builds an image, binds and opens the port through choose, makes its
 * transfers, and compares the results with its own copy of the image. An empty string means
 * success at each stage, so the first text that is not empty ends the case and becomes its result.
 * Cases that write also ask the rig for the radio's memory, so a link that misreports both ways is
 * still caught.
 */
#include "tests/support/link_conformance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "platform/pc/pc.h"
#include "tests/support/eeprom_radio.h"

namespace testing_support {

namespace {

// A 2 KiB radio whose every byte tells its address, with a valid information block.
std::string varied_image() {
    std::string image(2048, '\0');
    // The factor 7 is odd, so the 256 bytes of a block all differ before the next lines change
    // three of them, and a read shifted by one shows up. Address 0x4C8 gets 1224 * 7 + 3 = 8571,
    // which is 0x7B in its low byte.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
    image[0x300] = '\xA5';
    image[0x301] = '\x00';
    image[0x302] = '\x96';
    return image;
}

std::uint8_t byte_at(const std::string& image, int address) {
    return static_cast<std::uint8_t>(image.at(static_cast<std::size_t>(address)));
}

// LPT1 on the port description gives, chosen as a command chooses it; "" when it is there.
std::string choose(const std::string& description) {
    // An empty description is the rig's sign that it has no such state; the caller passes this
    // text on as its result.
    if (description.empty()) return cannot_arrange;
    use_port(1, description);
    axt::printer_port = 1;
    axt::set_port();
    return axt::port != 0 ? "" : "the port did not open: " + lpt_missing_reason(1);
}

// "" when len bytes read from address equal those of image there.
std::string reads_as(const std::string& image, std::uint16_t address, int len) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(len), 0);
    // The transfer functions return 1 for success, so any other value counts as a refusal.
    if (axt::block_read(buf.data(), address, len) != 1) return "block_read refused";
    for (int i = 0; i < len; ++i)
        if (buf[static_cast<std::size_t>(i)] != byte_at(image, address + i))
            return "byte " + std::to_string(address + i) + " read wrong";
    return "";
}

std::string byte_read(const conformance_rig& rig) {
    const std::string image = varied_image();
    if (std::string failed = choose(rig.radio(image, 0)); !failed.empty()) return failed;
    // Reading 8 bytes from 0x2FA runs over the block border at 0x300, and 0x7F8 reads up to the
    // last byte, 0x7FF.
    for (const std::uint16_t address : {0x000, 0x2FA, 0x300, 0x4C8, 0x7F8})
        if (std::string failed = reads_as(image, address, 8); !failed.empty()) return failed;
    return "";
}

std::string byte_write(const conformance_rig& rig) {
    std::string image = varied_image();
    if (std::string failed = choose(rig.radio(image, 0)); !failed.empty()) return failed;
    const std::vector<std::uint8_t> put = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
    if (axt::block_write(put.data(), 0x4C8, 8) != 1) return "block_write refused";
    // The local copy gets the same change, so it stays the expected content for both checks below.
    std::copy(put.begin(), put.end(), image.begin() + 0x4C8);
    // Reads 0x4C0 to 0x4D7: the 8 written bytes with 8 on either side, which must be unchanged.
    if (std::string failed = reads_as(image, 0x4C0, 24); !failed.empty()) return failed;
    // The port is let go before the rig looks at the memory by its own way.
    axt::release_port();
    return rig.memory() == image ? "" : "the radio's memory is not what was written";
}

// A piece written at once and read in the largest piece the link reads, as the fast
// transfers move records.
std::string pieces(const conformance_rig& rig) {
    std::string image = varied_image();
    if (std::string failed = choose(rig.radio(image, 0)); !failed.empty()) return failed;
    const std::vector<std::uint8_t> put = {1, 2, 3, 4, 5, 6, 7, 8};
    if (axt::piece_write(put.data(), 0x5B8, 8) != 1) return "piece_write refused";
    std::copy(put.begin(), put.end(), image.begin() + 0x5B8);
    // The read starts at 0x5B0, so at most 0x50 = 80 bytes keep it inside the block that ends at
    // 0x5FF. A link that reads 16 bytes or more also gets back the piece written at 0x5B8; for a
    // smaller one the memory comparison covers it.
    const int len = std::min(axt::largest_read_piece(), 0x100 - 0xB0);
    if (len < 1) return "largest_read_piece is " + std::to_string(len);
    std::vector<std::uint8_t> back(static_cast<std::size_t>(len), 0);
    if (axt::piece_read(back.data(), 0x5B0, len) != 1) return "piece_read refused";
    for (int i = 0; i < len; ++i)
        if (back[static_cast<std::size_t>(i)] != byte_at(image, 0x5B0 + i)) return "piece read wrong";
    axt::release_port();
    return rig.memory() == image ? "" : "the radio's memory is not what was written";
}

std::string probe(const conformance_rig& rig) {
    if (std::string failed = choose(rig.radio(varied_image(), 0)); !failed.empty()) return failed;
    // Bits 1 to 3 of the address byte pick the 256-byte block and bit 0 is set for reading: 0xA7
    // is block 3, 0xAF block 7.
    for (const std::uint8_t slave : {0xA1, 0xA7, 0xA9, 0xAB, 0xAD, 0xAF})
        if (axt::eeprom_size_check(slave) != 1) return "block of " + std::to_string(slave) + " did not answer";
    // Cleared first, so the value checked below comes from this parse and not from an earlier
    // case.
    axt::max_channel = 0;
    if (axt::parse_info_block() != 1) return "parse_info_block refused";
    return axt::max_channel == 100 ? "" : "max_channel " + std::to_string(axt::max_channel);
}

std::string missing_block(const conformance_rig& rig) {
    const std::string image = varied_image();
    // Bit 5 takes away block 5, addresses 0x500 to 0x5FF, whose probe address is 0xAB.
    if (std::string failed = choose(rig.radio(image, 1u << 5)); !failed.empty()) return failed;
    if (axt::eeprom_size_check(0xAB) != 0) return "the missing block answered its probe";
    if (axt::eeprom_size_check(0xAD) != 1) return "the block after it did not answer";
    std::uint8_t buf[8] = {};
    if (axt::block_read(buf, 0x530, 8) != 0) return "a read of the missing block succeeded";
    if (axt::block_write(buf, 0x530, 1) != 0) return "a write to the missing block succeeded";
    // After the refused transfers, block 6 must still read correctly: a failure may not leave the
    // bus stuck.
    if (std::string failed = reads_as(image, 0x630, 8); !failed.empty()) return failed;
    axt::max_channel = 0;
    if (axt::parse_info_block() != 1) return "parse_info_block refused";
    // The same image gives 100 channels when all blocks answer and 80 without block 5.
    return axt::max_channel == 80 ? "" : "max_channel " + std::to_string(axt::max_channel);
}

// The first block read takes a wake-up and two transactions a byte: 17 for 8 bytes.
std::string stops_answering(const conformance_rig& rig) {
    const std::string image = varied_image();
    if (std::string failed = choose(rig.radio_that_stops(image, 17)); !failed.empty()) return failed;
    // Uses up all 17 transactions, so the transfers below meet a silent device from their first
    // one.
    if (std::string failed = reads_as(image, 0x330, 8); !failed.empty()) return failed;
    std::uint8_t buf[8] = {};
    if (axt::block_read(buf, 0x338, 8) != 0) return "a read after the device stopped succeeded";
    if (axt::piece_read(buf, 0x338, 8) != 0) return "a piece read after the device stopped succeeded";
    if (axt::block_write(buf, 0x338, 1) != 0) return "a write after the device stopped succeeded";
    return axt::eeprom_size_check(0xA7) == 0 ? "" : "the probe answered after the device stopped";
}

// While another program holds the port, the command finds it in use and touches nothing;
// once it lets go the port opens again.
std::string lock_held(const conformance_rig& rig) {
    // Our own hold on the port has to go first, or the lock below could not be taken.
    axt::release_port();
    const std::string description = rig.radio(varied_image(), 0);
    if (description.empty()) return cannot_arrange;
    // flock locks belong to the open file, not the process, so a second open here can stand in for
    // another program.
    const int holder = ::open(rig.lock_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (holder < 0 || ::flock(holder, LOCK_EX | LOCK_NB) != 0) {
        if (holder >= 0) ::close(holder);
        return "the other program could not take the lock";
    }
    std::string failed = choose(description);
    // Asked for while the lock is still held, so the reason describes that state.
    const std::string reason = lpt_missing_reason(1);
    ::close(holder);
    // Here an empty result is the failure, since it means the port opened despite the lock.
    if (failed.empty()) return "the port opened while another program held it";
    if (reason.find("in use by another program") == std::string::npos) return "reason: " + reason;
    axt::release_port();
    return choose(description);
}

}  // namespace

// The header's extern declaration gives this const table external linkage; without it the table
// would be private to this source.
const std::vector<conformance_case> conformance_cases = {
    {"byte-read", byte_read},         {"byte-write", byte_write},
    {"pieces", pieces},               {"probe", probe},
    {"missing-block", missing_block}, {"stops-answering", stops_answering},
    {"lock-held", lock_held},
};

}  // namespace testing_support
