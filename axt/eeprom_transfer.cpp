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

// Whether the link's writes return with the write cycle over, so nothing need wait for it.
bool write_waits_cycle() { return transfer_link->abilities().write_waits_cycle; }

// Asks every millisecond until the device, its internal write over, answers again; at once
// where the link waited out the write cycle itself.
bool adapter_read_back(std::uint16_t address, std::uint8_t* buf, int len) {
    if (write_waits_cycle()) return transfer_link->read(address, buf, len);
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

// ---- whole pages ----------------------------------------------------------------------------

// An adapter polls by asking the device for a byte until it answers again.
bool adapter_poll_until_ready(std::uint16_t address) {
    for (unsigned waited = 0; waited < poll_limit_ms; waited += poll_interval_ms) {
        dos_delay_ms(poll_interval_ms);
        if (transfer_link->probe(address)) return true;
    }
    return false;
}

// One page write and the wait for its write cycle (none where the link waited it out); nothing
// read back.
bool write_page(const std::uint8_t* buf, std::uint16_t addr, int len) {
    if (transfer_link != nullptr)
        return transfer_link->write(addr, buf, len) && (write_waits_cycle() || adapter_poll_until_ready(addr));
    return bus_write(addr, buf, len) && bus_poll_until_ready(addr);
}

// What is known of the page of the part on the chosen port, for as long as that port is chosen.
enum class part_pages { unknown, sixteen, eight };
struct pages_found {
    part_pages pages = part_pages::unknown;
    unsigned choice = 0;  // port_choices when it was found
};
pages_found found;

part_pages pages_of_part() { return found.choice == port_choices ? found.pages : part_pages::unknown; }

// The bytes one page write carries: a whole page, 8 on a part with 8-byte pages or an adapter
// that writes 8 to 15 bytes at once, 0 where the adapter writes fewer.
int page_write_bytes() {
    const int link_most = transfer_link != nullptr ? transfer_link->abilities().largest_write : page_bytes;
    const int most = std::min(link_most, pages_of_part() == part_pages::eight ? piece_bytes : page_bytes);
    return most >= page_bytes ? page_bytes : most >= piece_bytes ? piece_bytes : 0;
}

// What a part with 8-byte pages leaves of a 16-byte page write: its last 8 bytes over its
// first, its second half as it was. A page whose halves are equal cannot show it, nor one
// whose first half held those bytes already: a part that acknowledges and stores nothing
// (its write protection on) would leave the same.
bool wrapped(const std::uint8_t* written, const std::uint8_t* before, const std::uint8_t* back) {
    const std::uint8_t* second = written + piece_bytes;
    return !std::equal(written, second, second) && !std::equal(second, second + piece_bytes, before) &&
           std::equal(second, second + piece_bytes, back) &&
           std::equal(before + piece_bytes, before + page_bytes, back + piece_bytes);
}

// The bytes that did not read back as written (every byte when nothing was read back), each
// written again on its own with one retry.
bool rewrite_bytes(const std::uint8_t* buf, std::uint16_t addr, int len, const std::uint8_t* back,
                   int& failed_at) {
    for (int i = 0; i < len; ++i) {
        if (back != nullptr && back[i] == buf[i]) continue;
        const auto a = static_cast<std::uint16_t>(addr + i);
        if (!with_one_retry(block_write, buf + i, a, 1)) {
            failed_at = a;
            return false;
        }
    }
    return true;
}

enum class first_page { right, wrapped, failed };

// A page written while the part's page is unknown, read before and after alone: it tells the
// part's page when its halves differ and it went in whole or came back wrapped. A page that
// came back otherwise is repaired.
first_page write_first_page(const std::uint8_t* buf, std::uint16_t addr, int& failed_at) {
    std::array<std::uint8_t, page_bytes> before{}, back{};
    const bool held = with_one_retry(piece_read, before.data(), addr, page_bytes);
    const bool written = write_page(buf, addr, page_bytes);
    const bool read = with_one_retry(piece_read, back.data(), addr, page_bytes);
    if (read && compares(buf, back.data(), page_bytes)) {
        if (written && !std::equal(buf, buf + piece_bytes, buf + piece_bytes))
            found = {part_pages::sixteen, port_choices};
        return first_page::right;
    }
    if (held && written && read && wrapped(buf, before.data(), back.data())) {
        found = {part_pages::eight, port_choices};
        return first_page::wrapped;
    }
    return rewrite_bytes(buf, addr, page_bytes, read ? back.data() : nullptr, failed_at) ? first_page::right
                                                                                         : first_page::failed;
}

// Pages of a part whose page is known (or cannot matter): all written, then read back at once.
bool write_pages_read_once(const std::uint8_t* buf, std::uint16_t addr, int len, int& failed_at) {
    const int piece = page_write_bytes();
    if (piece == 0) return rewrite_bytes(buf, addr, len, nullptr, failed_at);
    // A page not acknowledged holds what it held; the read-back finds and repairs it.
    for (int at = 0; at < len; at += piece) write_page(buf + at, static_cast<std::uint16_t>(addr + at), piece);
    std::array<std::uint8_t, eeprom_block_size> back{};
    const bool read = with_one_retry(piece_read, back.data(), addr, len);
    for (int at = 0; at < len; at += page_bytes) {
        const std::uint8_t* page_back = back.data() + at;
        if (read && compares(buf + at, page_back, page_bytes)) continue;
        if (!rewrite_bytes(buf + at, static_cast<std::uint16_t>(addr + at), page_bytes, read ? page_back : nullptr,
                           failed_at))
            return false;
    }
    return true;
}

bool is_page_run(std::uint16_t addr, int len) {
    return addr % page_bytes == 0 && len % page_bytes == 0 &&
           addr / eeprom_block_size == (addr + len - 1) / eeprom_block_size;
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

bool eight_byte_pages() { return pages_of_part() == part_pages::eight; }

int page_run_write(const std::uint8_t* buf, std::uint16_t addr, int len, int& failed_at) {
    failed_at = -1;
    if (len <= 0) return 1;
    if (!is_page_run(addr, len)) {
        failed_at = addr;
        return 0;
    }
    ++writes_made;
    int at = 0;
    while (at < len && pages_of_part() == part_pages::unknown && page_write_bytes() == page_bytes) {
        const first_page page = write_first_page(buf + at, static_cast<std::uint16_t>(addr + at), failed_at);
        if (page == first_page::failed) return 0;
        if (page == first_page::wrapped) break;  // written again below, in 8-byte pieces
        at += page_bytes;
    }
    return write_pages_read_once(buf + at, static_cast<std::uint16_t>(addr + at), len - at, failed_at) ? 1 : 0;
}

}  // namespace axt
