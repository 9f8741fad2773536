// Between the files of the EEPROM module. Each layer calls only the layer below it:
//
//   eeprom.cpp           the radio commands and their screens
//   eeprom_record.cpp    memory map, information block, channel records, retries
//   eeprom_transfer.cpp  block and piece transfers, the size probe, write verification
//   eeprom_bus.cpp       the chosen port, the bit-level bus, bus transactions
//   platform/link        the port object: its lines, or its own transfers
#pragma once

#include <cstdint>

class link_port;

namespace axt {

// ---- the bus (eeprom_bus.cpp) --------------------------------------------------------------
// What set_port resolved the chosen printer port to, by what the link can do: the link whose
// lines the bus drives, or the link that moves whole transfers itself. At most one is set;
// neither for a missing port.
extern link_port* bus_link;
extern link_port* transfer_link;
// How many times set_port ran: a count that changes with every choice of port.
extern unsigned port_choices;

// One transaction each on the bus lines; false at the first byte not acknowledged.
bool bus_read(std::uint16_t address, std::uint8_t* buf, int len);         // random or sequential
bool bus_write(std::uint16_t address, const std::uint8_t* buf, int len);  // byte or page write
void bus_wake_up(std::uint16_t address);
bool bus_probe(std::uint8_t slave);
// The fixed wait for a byte's internal write, and acknowledge polling after a page write.
void bus_wait_write_cycle();
bool bus_poll_until_ready(std::uint16_t address);

// ---- transfers (eeprom_transfer.cpp) --------------------------------------------------------
// Changes whenever what the chosen port's memory holds may have changed under what was read:
// a new choice of port, any write.
unsigned memory_version();

// ---- records (eeprom_record.cpp) ------------------------------------------------------------
// A run of bytes read or written with one retry, as pieces when fast_transfers is set (a
// piece that does not compare is written again byte by byte).
bool read_twice(std::uint8_t* buf, std::uint16_t addr, int len);
bool write_twice(const std::uint8_t* buf, std::uint16_t addr, int len);

}  // namespace axt
