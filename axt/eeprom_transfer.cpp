// EEPROM, the transfers: runs of bytes read and written, pieces, the size probe, and the
// read-back that verifies every write. Each transfer is chosen once, by what the chosen link
// can do: made of bus transactions on a line-level link, or handed whole to a link that moves
// transfers itself. Either way every byte of block_read and block_write travels in a
// transaction of its own.
#include <algorithm>
#include <array>

#include "axt/eeprom.h"
#include "axt/eeprom_inner.h"
#include "platform/link/link.h"
#include "platform/pc/pc.h"

namespace axt {

namespace {

constexpr unsigned probe_pause_ms = 1;
// An adapter polls the read-back instead of waiting the bus's fixed write cycle.
constexpr unsigned poll_interval_ms = 1;
constexpr unsigned poll_limit_ms = 25;

unsigned writes_made = 0;

std::uint16_t block_address(std::uint8_t slave) { return static_cast<std::uint16_t>((slave & 0x0E) << 7); }

bool compares(const std::uint8_t* written, const std::uint8_t* back, int len) {
    return std::equal(written, written + len, back);
}

// ---- on the bus lines ----------------------------------------------------------------------

bool bus_block_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    bus_wake_up(addr);
    for (int i = 0; i < len; ++i)
        if (!bus_read(static_cast<std::uint16_t>(addr + i), &buf[i], 1)) return false;
    return true;
}

// The fixed write cycle, then each byte read back on its own.
bool bus_block_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    for (int i = 0; i < len; ++i) {
        const auto address = static_cast<std::uint16_t>(addr + i);
        std::uint8_t back = 0;
        if (!bus_write(address, &buf[i], 1)) return false;
        bus_wait_write_cycle();
        if (!bus_read(address, &back, 1) || back != buf[i]) return false;
    }
    return true;
}

// One page write; acknowledge polling takes the place of the fixed wait, and the read-back
// is one sequential read.
bool bus_piece_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    std::array<std::uint8_t, piece_limit> back{};
    return bus_write(addr, buf, len) && bus_poll_until_ready(addr) && bus_read(addr, back.data(), len) &&
           compares(buf, back.data(), len);
}

// ---- on a link that moves the transfers ------------------------------------------------------

// Asks every millisecond until the device, its internal write over, answers again.
bool adapter_read_back(std::uint16_t address, std::uint8_t* buf, int len) {
    for (unsigned waited = 0; waited < poll_limit_ms; waited += poll_interval_ms) {
        dos_delay_ms(poll_interval_ms);
        if (transfer_link->read(address, buf, len)) return true;
    }
    return false;
}

bool adapter_block_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    for (int i = 0; i < len; ++i)
        if (!transfer_link->read(static_cast<std::uint16_t>(addr + i), &buf[i], 1)) return false;
    return true;
}

bool adapter_block_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    for (int i = 0; i < len; ++i) {
        const auto address = static_cast<std::uint16_t>(addr + i);
        std::uint8_t back = 0;
        if (!transfer_link->write(address, &buf[i], 1)) return false;
        if (!adapter_read_back(address, &back, 1) || back != buf[i]) return false;
    }
    return true;
}

// One write of the whole piece where the adapter takes that many bytes, else byte by byte.
bool adapter_piece_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    if (transfer_link->abilities().largest_write < len) return adapter_block_write(buf, addr, len);
    std::array<std::uint8_t, piece_limit> back{};
    return transfer_link->write(addr, buf, len) && adapter_read_back(addr, back.data(), len) &&
           compares(buf, back.data(), len);
}

}  // namespace

unsigned memory_version() { return port_choices + writes_made; }

int block_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    const bool read = transfer_link != nullptr ? adapter_block_read(buf, addr, len) : bus_block_read(buf, addr, len);
    return read ? 1 : 0;
}

int block_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    ++writes_made;
    const bool written =
        transfer_link != nullptr ? adapter_block_write(buf, addr, len) : bus_block_write(buf, addr, len);
    return written ? 1 : 0;
}

int eeprom_size_check(std::uint8_t slave) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool acknowledged =
            transfer_link != nullptr ? transfer_link->probe(block_address(slave)) : bus_probe(slave);
        dos_delay_ms(probe_pause_ms);
        if (acknowledged) return 1;
    }
    return 0;
}

int largest_read_piece() {
    return transfer_link != nullptr ? std::max(1, transfer_link->abilities().largest_read) : piece_limit;
}

// One sequential read on the bus; an adapter reads as its abilities allow, in pieces or
// byte by byte.
int piece_read(std::uint8_t* buf, std::uint16_t addr, int len) {
    if (len <= 0) return 1;
    const bool read = transfer_link != nullptr ? transfer_link->read(addr, buf, len) : bus_read(addr, buf, len);
    return read ? 1 : 0;
}

int piece_write(const std::uint8_t* buf, std::uint16_t addr, int len) {
    if (len <= 0) return 1;
    if (len > piece_limit) return 0;
    ++writes_made;
    const bool written =
        transfer_link != nullptr ? adapter_piece_write(buf, addr, len) : bus_piece_write(buf, addr, len);
    return written ? 1 : 0;
}

}  // namespace axt
