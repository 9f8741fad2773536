/*
 * Turns the text a user gives for a port into a link_description: a printer port number, or a
 * backend with its path and options. link_parse_description resets the description, tries the
 * printer port names, then walks link_backends and hands what follows the matching prefix to that
 * entry's parser. The option-taking parsers cut the text at its first comma into a path and a
 * comma-led option list, and return false with a message at the first part they can't accept. No
 * device is opened here, so a well-formed path can still name nothing that exists.
 */
#include "platform/link/link_description.h"

#include "platform/link/ch341_stream.h"
#include "platform/link/link.h"

#include <algorithm>
#include <charconv>

namespace {

// Shown only in the message for an unknown option; parse_option doesn't read it, so an option
// added there has to be listed here too.
constexpr std::string_view known_options =
    "unplugged, readonly, flaky=N, unplug_after=N, blocks=DIGITS, page=16, page=8, existing";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "LPT1".."LPT3", in either case: 1..3; 0 for anything else.
int printer_port_number(std::string_view text) {
    // The length test comes first: it rules out "LPT10" and makes the four indexings below valid.
    if (text.size() != 4) return 0;
    const bool lpt = (text[0] == 'L' || text[0] == 'l') && (text[1] == 'P' || text[1] == 'p') &&
                     (text[2] == 'T' || text[2] == 't');
    return lpt && text[3] >= '1' && text[3] <= '3' ? text[3] - '0' : 0;
}

// Decimal digits only: from_chars takes no leading space or sign for an unsigned, and an empty or
// overflowing number gives an error code. The end check refuses trailing text, but value is
// already written by then: "12x" returns false with value at 12.
bool parse_unsigned(std::string_view text, unsigned& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Sets bit N for each digit N, so "013" gives 1 + 2 + 8 = 0x0B. A repeated digit changes nothing,
// and order doesn't matter.
bool parse_blocks(std::string_view digits, std::uint8_t& mask) {
    if (digits.empty()) return false;
    mask = 0;
    for (const char c : digits) {
        // A digit above 7 would set a bit that the 8-bit mask can't hold.
        if (c < '0' || c > '7') return false;
        mask = static_cast<std::uint8_t>(mask | (1u << (c - '0')));
    }
    return true;
}

// "flaky=N" and "unplug_after=N": N a whole number from 1 up.
bool parse_count(std::string_view option, std::string_view name, unsigned& value,
                 std::string& error) {
    // The option must already be known to start with name, since only the length is used to skip
    // it.
    if (parse_unsigned(option.substr(name.size()), value) && value != 0) return true;
    error = "simulated radio option " + quoted(option) + ": N must be a whole number from 1 up";
    return false;
}

// Flags must match whole, while options with a value match by prefix and check the rest
// themselves. A valued option given twice keeps its last value.
bool parse_option(std::string_view option, sim_options& options, std::string& error) {
    constexpr std::string_view flaky = "flaky=";
    constexpr std::string_view blocks = "blocks=";
    constexpr std::string_view unplug_after = "unplug_after=";
    constexpr std::string_view page = "page=";
    if (option == "unplugged") {
        options.unplugged = true;
    } else if (option == "readonly") {
        options.readonly = true;
    } else if (option == "existing") {
        options.existing = true;
    } else if (option.starts_with(flaky)) {
        return parse_count(option, flaky, options.flaky, error);
    } else if (option.starts_with(unplug_after)) {
        return parse_count(option, unplug_after, options.unplug_after, error);
    } else if (option.starts_with(page)) {
        if (parse_unsigned(option.substr(page.size()), options.page_size) &&
            (options.page_size == 8 || options.page_size == 16))
            return true;
        error = "simulated radio option " + quoted(option) + ": a page is 16 or 8 bytes";
        return false;
    } else if (option.starts_with(blocks)) {
        if (parse_blocks(option.substr(blocks.size()), options.block_mask)) return true;
        error = "simulated radio option " + quoted(option) +
                ": list the answering blocks as digits 0 to 7";
        return false;
    } else {
        error = "unknown simulated radio option " + quoted(option) + " (known: " +
                std::string(known_options) + ")";
        return false;
    }
    return true;
}

}  // namespace

// "PATH[,OPTION]...".
bool link_parse_sim(std::string_view spec, link_description& d, std::string& error) {
    const auto comma = spec.find(',');
    // With no comma, find returns npos and substr takes the whole text. A path holding a comma
    // can't be expressed, since the first one ends it.
    d.path = std::string(spec.substr(0, comma));
    if (d.path.empty()) {
        error = "simulated radio: no image file named (sim:PATH)";
        return false;
    }
    // At the top of each pass, rest is empty or starts with a comma. From "a.img,page=8,readonly"
    // it starts as ",page=8,readonly"; the pass reads "page=8" and leaves ",readonly". A trailing
    // comma yields one empty option, which parse_option refuses as unknown.
    for (auto rest = spec.substr(comma == std::string_view::npos ? spec.size() : comma);
         !rest.empty();) {
        rest.remove_prefix(1);  // the comma
        const auto next = rest.find(',');
        if (!parse_option(rest.substr(0, next), d.sim, error)) return false;
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    }
    return true;
}

// "3" and "/dev/i2c-3" name the same adapter.
bool link_parse_i2c(std::string_view spec, link_description& d, std::string& error) {
    if (spec.empty()) {
        error = "i2c: names no adapter (i2c:N or i2c:DEVICE)";
        return false;
    }
    // Text that isn't all digits is taken as the device path unchecked; a wrong one shows up only
    // when it is opened.
    const bool number = spec.find_first_not_of("0123456789") == std::string_view::npos;
    d.path = number ? "/dev/i2c-" + std::string(spec) : std::string(spec);
    return true;
}

namespace {

// "BUS-PORT[.PORT]...", as sysfs names a USB device: numbers joined by one '-' then dots.
bool is_usb_path(std::string_view path) {
    // The first dash splits bus from ports; a second one falls to the loop's final branch and is
    // refused.
    const auto dash = path.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == path.size()) return false;
    if (path.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) return false;
    bool digit_before = false;
    for (const char c : path.substr(dash + 1)) {
        // A dot counts only straight after a digit, so "1-.2" and "1-2..3" fail here, and "1-2."
        // fails at the final return.
        if (c == '.' && digit_before) {
            digit_before = false;
        } else if (c >= '0' && c <= '9') {
            digit_before = true;
        } else {
            return false;
        }
    }
    return digit_before;
}

// "speed=20, speed=100, ...": every speed the chip has.
std::string ch341_speeds() {
    std::string text;
    for (const unsigned khz : ch341::bus_speeds_khz) text += (text.empty() ? "speed=" : ", speed=") + std::to_string(khz);
    return text;
}

}  // namespace

// "[BUS-PORT[.PORT]...][,speed=N]".
bool link_parse_ch341(std::string_view spec, link_description& d, std::string& error) {
    const auto comma = spec.find(',');
    d.path = std::string(spec.substr(0, comma));
    // An empty path is valid and stands for the one adapter attached, so ",speed=400" parses too.
    if (!d.path.empty() && !is_usb_path(d.path)) {
        error = "ch341: " + quoted(d.path) +
                " is no USB path; name the adapter as sysfs does (ch341:1-1, ch341:3-2.4)";
        return false;
    }
    for (auto rest = spec.substr(comma == std::string_view::npos ? spec.size() : comma); !rest.empty();) {
        rest.remove_prefix(1);  // the comma
        const auto next = rest.find(',');
        const std::string_view option = rest.substr(0, next);
        unsigned khz = 0;
        constexpr std::string_view speed = "speed=";
        // Membership in bus_speeds_khz has to be settled here: speed_of, which later looks up the
        // chip's code, falls back to 100 kHz for a value it doesn't find.
        if (!option.starts_with(speed) || !parse_unsigned(option.substr(speed.size()), khz) ||
            std::find(ch341::bus_speeds_khz.begin(), ch341::bus_speeds_khz.end(), khz) == ch341::bus_speeds_khz.end()) {
            error = "CH341 adapter option " + quoted(option) + " is none of " + ch341_speeds() +
                    " (kHz)";
            return false;
        }
        d.speed_khz = khz;
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    }
    return true;
}

bool link_parse_path(std::string_view text, link_description& d, std::string&) {
    d.path = std::string(text);
    return true;
}

bool link_parse_nothing(std::string_view, link_description&, std::string&) { return true; }

// The forms joined as a sentence lists them: "A, B, or C".
std::string link_known_backends() {
    std::string text;
    for (std::size_t i = 0; i < link_backends.size(); ++i) {
        // The comma stays before "or" even with two forms: "A, or B".
        if (i > 0) text += i + 1 == link_backends.size() ? ", or " : ", ";
        text += link_backends[i].form;
    }
    return text;
}

// A kind is told by its prefix ("sim:" and what follows; "none" alone), a device path by the
// "/" it holds.
bool link_parse_description(std::string_view text, link_description& d, std::string& error) {
    // Clears whatever an earlier parse left, so options the text omits have their defaults.
    d = link_description{};
    if (const int n = printer_port_number(text); n != 0) {
        d.number = n;
        return true;
    }
    const link_backend* path_kind = nullptr;
    for (const link_backend& b : link_backends) {
        // The entry without a prefix is set aside until the others have been tried; otherwise the
        // slash in "sim:/tmp/a.img" could make it a device path.
        if (b.prefix.empty()) {
            path_kind = &b;
            continue;
        }
        // A prefix ending in a colon takes text after it; any other must equal the whole text, so
        // "none1" doesn't match "none".
        const bool has_parts = b.prefix.ends_with(':');
        if (has_parts ? !text.starts_with(b.prefix) : text != b.prefix) continue;
        d.backend = &b;
        return b.parse(has_parts ? text.substr(b.prefix.size()) : std::string_view(), d, error);
    }
    if (path_kind != nullptr && text.find('/') != std::string_view::npos) {
        d.backend = path_kind;
        return path_kind->parse(text, d, error);
    }
    error = quoted(text) + " is not a port (known: LPT1, LPT2, LPT3, " + link_known_backends() + ")";
    return false;
}
