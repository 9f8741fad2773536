// The raw image of a radio's EEPROM as the simulated radio keeps it and a clip programmer
// reads it: byte i is EEPROM address i; 1024 to 2048 bytes in steps of 256, each 256-byte
// block one that answers on the bus (1024 bytes: a 20-channel radio, 2048: 100 channels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t radio_image_block = 256;
constexpr std::size_t radio_image_smallest = 1024;
constexpr std::size_t radio_image_largest = 2048;

constexpr bool is_radio_image_size(std::size_t size) {
    return size >= radio_image_smallest && size <= radio_image_largest &&
           size % radio_image_block == 0;
}

// What is wrong with a file of that many bytes offered as a radio image.
inline std::string radio_image_size_error(const std::string& path, long long bytes) {
    return "radio image " + path + " has " + std::to_string(bytes) +
           " bytes, not 1024..2048 in steps of 256";
}

// A factory-fresh radio of size bytes (a valid image size): information block A5 00 96
// then FF, every channel record empty (byte 0 00), every other byte FF.
std::vector<std::uint8_t> factory_radio_image(std::size_t size = radio_image_largest);
