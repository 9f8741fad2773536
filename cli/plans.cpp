// axt-cli's plan commands: check, a plan's lint before programming, and diff, two plans (or a
// plan and the radio) compared channel by channel or by the bytes a Write leaves.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "axt/bands.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "axt/plan.h"
#include "cli/bands.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "platform/link/radio_image.h"
#include "platform/os/escape.h"
#include "platform/os/monotonic.h"

namespace cli {

namespace {

using table = std::array<axt::channel_row, axt::channel_count>;

// A channel's values as check and diff name them: rx, offset, mode and tone, each as the
// channel file writes it (a tone only with a tone mode).
struct channel_fields {
    std::string rx, offset, mode, tone;
    bool operator==(const channel_fields&) const = default;
};

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

channel_fields fields_of(const axt::channel_row& row) {
    static constexpr std::array<const char*, 3> modes{"None", "Tone", "T/TSQ"};
    char frequency[9] = {}, offset[9] = {};
    int frequency_select = 1, offset_select = 1, ctcss_select = 0, tone_select = 0;
    axt::split_channel(row.data(), frequency, frequency_select, offset, offset_select,
                       ctcss_select, tone_select);
    channel_fields f;
    f.rx = trimmed(frequency);
    f.offset = offset[0] == '\0' ? std::string("00.0000") : trimmed(offset);
    f.mode = ctcss_select >= 1 && ctcss_select <= 3 ? modes[static_cast<std::size_t>(ctcss_select - 1)]
                                                    : "?";
    if (ctcss_select == 1)
        f.tone = "None";
    else if (tone_select >= 1 && tone_select <= static_cast<int>(axt::tone_list.size()))
        f.tone = trimmed(axt::tone_list[static_cast<std::size_t>(tone_select - 1)]);
    else
        f.tone = "?";
    return f;
}

std::string number_text(int channel) {
    char text[8];
    std::snprintf(text, sizeof text, "%3.3d", channel);
    return text;
}

// ---- check ------------------------------------------------------------------------------------

// Every finding of one filled channel, in the order the manual lists them.
void check_channel(const table& rows, int i, const axt::band_set& bands,
                   std::vector<std::string>& findings) {
    const axt::channel_row& row = rows[static_cast<std::size_t>(i)];
    const auto finding = [&](const std::string& text) { findings.push_back(number_text(i) + "  " + text); };
    const channel_fields mine = fields_of(row);
    for (int j = 0; j < i; ++j)
        if (axt::holds_channel(rows[static_cast<std::size_t>(j)]) &&
            fields_of(rows[static_cast<std::size_t>(j)]) == mine) {
            finding("identical to " + number_text(j));
            break;
        }
    if (bands.present && !axt::transmits_inside(bands, axt::transmit_frequency(row)))
        finding(outside_detail(bands, row));
    if (const char* unheld = axt::unheld_row_message(row)) finding(axt::with_number(unheld, i));
    if (i >= axt::radio_channels)
        finding("beyond channel " + number_text(axt::radio_channels - 1) +
                ": no radio holds it, and a Write refuses the table");
}

// ---- diff -------------------------------------------------------------------------------------

// One side of a diff: a plan from a file, or the radio; and, for --bytes, the memory it is
// (a radio's or an image's bytes) when it is one.
struct side {
    std::string name;
    bool radio = false;
    axt::channel_plan plan;
    bool has_memory = false;
    axt::radio_image memory;
};

int load_file_side(side& s, bool bytes) {
    axt::install_plan(axt::blank_plan());  // a CSV file's options are a new table's
    if (!load_table(s.name)) return exit_file;
    s.plan = axt::current_plan();
    if (!bytes || !axt::is_image_name(s.name)) return exit_ok;
    std::string error;
    if (!axt::read_image_file(s.name, s.memory, error)) {
        message(error + case_twin_note(s.name));
        return exit_file;
    }
    s.has_memory = true;
    return exit_ok;
}

// The radio's channels as read gives them, or (--bytes) its information block and records.
int load_radio_side(side& s, bool bytes) {
    if (bytes) {
        if (const int status = find_radio(); status != exit_ok) return status;
        std::vector<axt::channel_block> records;
        if (const int status = read_records(records); status != exit_ok) return status;
        s.memory = radio_as_read(records);
        s.has_memory = true;
        return exit_ok;
    }
    if (const int status = read_radio_table(); status != exit_ok) return status;
    s.plan = axt::current_plan();
    return exit_ok;
}

std::string fields_text(const channel_fields& f) {
    return "rx " + f.rx + " offset " + f.offset + " mode " + f.mode + " tone " + f.tone;
}

// "rx 145.0000 -> 146.5200, tone 88.5 -> 100.0" for a channel in both, the whole channel
// against "(empty)" for one in one only; empty when they are the same.
std::string channel_change(const axt::channel_row& a, const axt::channel_row& b) {
    const bool in_a = axt::holds_channel(a), in_b = axt::holds_channel(b);
    if (!in_a && !in_b) return "";
    if (!in_a) return "(empty) -> " + fields_text(fields_of(b));
    if (!in_b) return fields_text(fields_of(a)) + " -> (empty)";
    const channel_fields fa = fields_of(a), fb = fields_of(b);
    std::string text;
    const auto field = [&text](const char* name, const std::string& x, const std::string& y) {
        if (x == y) return;
        if (!text.empty()) text += ", ";
        text += std::string(name) + " " + x + " -> " + y;
    };
    field("rx", fa.rx, fb.rx);
    field("offset", fa.offset, fb.offset);
    field("mode", fa.mode, fb.mode);
    field("tone", fa.tone, fb.tone);
    return text;
}

std::vector<std::string> option_texts(const axt::channel_plan& plan) {
    axt::install_plan(plan);
    const std::string lines = axt::option_lines();
    std::vector<std::string> texts;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        texts.push_back(lines.substr(at, end - at));
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    return texts;
}

std::string decoded_differences(const side& a, const side& b) {
    std::string out;
    std::string options;
    const std::vector<std::string> oa = option_texts(a.plan), ob = option_texts(b.plan);
    for (std::size_t i = 0; i < std::min(oa.size(), ob.size()); ++i) {
        if (oa[i] == ob[i]) continue;
        const std::size_t colon = ob[i].find(": ");
        const std::string value_b = colon == std::string::npos ? ob[i] : ob[i].substr(colon + 2);
        options += (options.empty() ? "" : ", ") + oa[i] + " -> " + value_b;
    }
    if (!options.empty()) out += "options  " + options + "\n";
    for (int i = 0; i < axt::channel_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::string change = channel_change(a.plan.rows[at], b.plan.rows[at]);
        if (!change.empty()) out += number_text(i) + "  " + change + "\n";
    }
    return out;
}

// The memory a Write of the plan leaves over `base`; 0, or exit_capacity after the message.
int written_memory(const side& s, const axt::radio_image& base, axt::radio_image& written) {
    written = base;
    std::string error;
    if (axt::encode_image(s.plan, written, error)) return exit_ok;
    message(escape_controls(s.name) + ": " + error);
    return exit_capacity;
}

std::string hex_bytes(const axt::radio_image& image, std::size_t at, std::size_t length) {
    std::string text;
    for (std::size_t i = at; i < at + length; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", text.empty() ? "" : " ", image[i]);
        text += two;
    }
    return text;
}

// The bytes each side leaves in a radio: a memory as it is, a plan as a Write leaves it over
// the other side's memory (over a factory-fresh radio of the largest size when neither is
// one). Listed as verify lists them, with the bytes.
int byte_differences(const side& a, const side& b, std::string& out) {
    axt::radio_image ma, mb;
    if (a.has_memory) ma = a.memory;
    if (b.has_memory) mb = b.memory;
    const axt::radio_image fresh = factory_radio_image();
    if (!a.has_memory)
        if (const int status = written_memory(a, b.has_memory ? mb : fresh, ma); status != exit_ok)
            return status;
    if (!b.has_memory)
        if (const int status = written_memory(b, a.has_memory ? ma : fresh, mb); status != exit_ok)
            return status;
    if (ma.size() != mb.size()) {
        out = "size  " + std::to_string(ma.size()) + " -> " + std::to_string(mb.size()) + " bytes\n";
        return exit_ok;
    }
    const axt::image_differences differ = axt::compare_images(ma, mb);
    const auto option = [&](const char* name, std::size_t at) {
        char address[8];
        std::snprintf(address, sizeof address, "%03zX", at);
        out += std::string(name) + "  byte " + address + ": " + hex_bytes(ma, at, 1) + " -> " +
               hex_bytes(mb, at, 1) + "\n";
    };
    if (differ.lcd_display) option("LCD Display", axt::info_address + 2);
    if (differ.write_protect) option("Protect", axt::info_address + 1);
    for (const int i : differ.channels) {
        const std::size_t at = axt::calc_addr(i);
        const std::size_t length = sizeof(axt::channel_block);
        out += number_text(i) + "  " + hex_bytes(ma, at, length) + " -> " + hex_bytes(mb, at, length) +
               "\n";
    }
    return exit_ok;
}

}  // namespace

int command_check(const arguments& args) {
    const std::string& file = args.files[0];
    axt::band_set bands;
    if (const int status = command_bands(args, bands); status != exit_ok) return status;
    if (!load_table(file)) return exit_file;
    const table rows = axt::channel_list;
    std::vector<std::string> findings;
    for (int i = 0; i < axt::channel_count; ++i)
        if (axt::holds_channel(rows[static_cast<std::size_t>(i)])) check_channel(rows, i, bands, findings);
    if (!bands.present)
        message("no allowed bands (no bands file, no --allow): transmit frequencies not checked");
    std::string text;
    for (const std::string& f : findings) text += f + "\n";
    print(text);
    return findings.empty() ? exit_ok : exit_differs;
}

int command_diff(const arguments& args) {
    const bool bytes = args.has("--bytes");
    side a, b;
    for (auto [s, name] : {std::pair{&a, args.files[0]}, std::pair{&b, args.files[1]}}) {
        s->name = name;
        s->radio = name == "radio";
    }
    if (a.radio && b.radio) return usage_error("diff compares the radio with a plan, not with itself");
    if (!a.radio && !b.radio && args.has("--fast"))
        return usage_error("diff takes --fast only with the radio");
    for (side* s : {&a, &b})
        if (!s->radio)
            if (const int status = load_file_side(*s, bytes); status != exit_ok) return status;
    if (a.radio || b.radio) {
        if (const int status = prepare_radio(args); status != exit_ok) return status;
        const precise_sleeps timing;
        if (const int status = load_radio_side(a.radio ? a : b, bytes); status != exit_ok)
            return status;
    }
    std::string out;
    if (!bytes)
        out = decoded_differences(a, b);
    else if (const int status = byte_differences(a, b, out); status != exit_ok)
        return status;
    print(out);
    return out.empty() ? exit_ok : exit_differs;
}

}  // namespace cli
