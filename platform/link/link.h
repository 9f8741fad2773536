// The radio link: a table of back ends, and one object per open port.
//
// A port is opened from its description (link_description.h: "sim:PATH[,OPTION]...",
// "i2c:N", a ppdev path, "none") through the back end the description names. The object
// owns all of that port's state (its descriptor or simulated radio, the shadow of its data
// register, its lock) and its operations; several may be open at once, each on its own
// port. What a port can do is one of two levels:
// - line level (ppdev, the simulator): the data register, whose bits 0 and 1 pull the bus
//   clock and data lines low, and the status register, whose bit 7 reads the data line;
//   the two-wire bus is driven on them bit by bit;
// - transfer level (i2c-dev, the CH341A through libusb): whole EEPROM transfers by EEPROM
//   address (0x000..0x7FF), in pieces of at most the sizes the port gives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link/link_description.h"

struct link_abilities {
    bool lines = false;      // the data and status registers of a printer port
    bool transfers = false;  // whole EEPROM transfers
    int largest_read = 0;    // transfers: the most bytes one read transfer moves
    int largest_write = 0;   // transfers: the most bytes one write transfer moves
    // transfers: a write returns once the EEPROM's write cycle is over (the adapter waits or
    // polls it in its own stream), so the device answers again at once.
    bool write_waits_cycle = false;
};

class link_port {
public:
    link_port(const link_port&) = delete;
    link_port& operator=(const link_port&) = delete;
    virtual ~link_port() = default;

    // What this port can do. An adapter that refused a read of some length gives a smaller
    // largest_read from then on.
    virtual link_abilities abilities() const = 0;

    // ---- line level --------------------------------------------------------------------
    // read_data reads the data register as it stands and keeps it; data() is what was last
    // read or written, so a line change is one port write. write_data writes the register.
    // A port without lines reads 0xFF and ignores writes.
    std::uint8_t read_data();
    std::uint8_t data() const { return data_register_; }
    void write_data(std::uint8_t value);
    std::uint8_t read_status();

    // ---- transfer level ----------------------------------------------------------------
    // read: len bytes from address on (len 1: one random read; more: sequential reads of at
    // most largest_read bytes, none crossing from one 256-byte device to the next).
    // write: len bytes in one write (a byte write, or a page write of at most largest_write
    // bytes inside one page). probe: a one-byte read from the device holding address.
    // False for every transfer the EEPROM did not acknowledge; a port without transfers
    // refuses them all.
    virtual bool read(std::uint16_t address, std::uint8_t* buf, int len);
    virtual bool write(std::uint16_t address, const std::uint8_t* buf, int len);
    virtual bool probe(std::uint16_t address);
    // Why transfers failed beyond a missing acknowledge (the adapter gone, a reply cut short),
    // naming the adapter; empty when none did. Once it is said, every transfer fails.
    virtual std::string fault() const { return {}; }

protected:
    link_port() = default;

private:
    // The registers themselves, for a port with lines.
    virtual std::uint8_t get_data() { return 0xFF; }
    virtual void put_data(std::uint8_t) {}
    virtual std::uint8_t get_status() { return 0xFF; }

    std::uint8_t data_register_ = 0;
};

// One kind of port: the one entry that says everything about it above its own file. The
// parser tells the kinds apart by prefix and reads the rest with parse; the usage errors list
// the forms; axt-cli's --help prints form and help a line each, and its completion table the
// prefix and the ports attached. source names where a description came from ("AXT_LPT1",
// "--port"), for the messages that say so.
struct link_backend {
    std::string_view name;    // "sim"
    // A description of this kind begins with it ("sim:"), or is it ("none"); empty: a
    // description holding a '/' (a device path), tried after every prefix.
    std::string_view prefix;
    std::string_view form;    // as messages list it: "sim:PATH[,OPTION]..."
    std::string_view help;    // what a port of this kind is, for --help (lines of at most 70)
    link_abilities abilities; // what its ports can do at most
    bool (*parse)(std::string_view rest, link_description& description, std::string& error);
    std::unique_ptr<link_port> (*open)(const link_description& description, std::string_view source,
                                       std::string& error);
    // The description made definite, where a kind finds its device ("ch341:" is the one
    // attached); false with a usage error when it cannot choose. nullptr: every description is.
    bool (*resolve)(std::string_view text, const link_description& description, std::string& resolved,
                    std::string& error);
    // The ports of this kind there are now, as descriptions, for completion; nullptr: none
    // to offer.
    std::vector<std::string> (*attached)();
};
extern const std::span<const link_backend> link_backends;

// Opens the port text describes through its back end; nullptr with the reason when the
// description is bad or the port cannot be opened and claimed.
std::unique_ptr<link_port> link_open(std::string_view text, std::string_view source, std::string& error);
// Whether text describes a port that may be opened, made definite ("ch341:" resolved to the
// adapter attached, so that it names the same port as "ch341:1-1"); false with the usage
// error, which names the source and the bad part (a description naming a printer port, as
// --port may, is no port description here).
bool link_resolve(std::string_view text, std::string_view source, std::string& resolved, std::string& error);
