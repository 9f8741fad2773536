// Control characters written out, for messages that quote a file.
#include "platform/os/escape.h"

#include <cstddef>
#include <cstdint>

namespace {

void append_hex_escape(std::string& out, std::uint8_t byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of two or more bytes that starts at `at`
// (no overlong form, no surrogate, nothing above U+10FFFF); 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(byte(i))) return 0;
    return length;
}

// U+0080..U+009F: terminals take some of them (CSI, OSC) as the start of a command.
bool is_c1_control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<std::uint8_t>(sequence[0]) == 0xC2 &&
           static_cast<std::uint8_t>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '\\') out += '\\';
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        switch (byte) {
            case '\n': out += "\\n"; ++at; continue;
            case '\r': out += "\\r"; ++at; continue;
            case '\t': out += "\\t"; ++at; continue;
            default: break;
        }
        const std::size_t length = byte >= 0x80 ? utf8_sequence_length(text, at) : 0;
        if (length == 0) {
            append_hex_escape(out, byte);
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        if (is_c1_control(sequence)) {
            for (const char c : sequence) append_hex_escape(out, static_cast<std::uint8_t>(c));
        } else {
            out += sequence;
        }
        at += length;
    }
    return out;
}

std::string escape_field(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

std::string unescape_field(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char next = i + 1 < field.size() ? field[i + 1] : '\0';
        if (field[i] == '\\' && (next == 't' || next == 'n' || next == '\\')) {
            out += next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += field[i];
        }
    }
    return out;
}
