// axt-cli's editing commands: merge, sort, move, set and blank. Each reads its plans as every
// command reads one, changes the table in memory, and writes it whole as a channel file
// through the save path, printing each channel it changed as diff prints it. Whatever it
// cannot do exactly (a collision, too few rows, a value the reader or the radio refuses) it
// refuses whole, naming the rows, and writes nothing.
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "axt/bands.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/image.h"
#include "axt/plan.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/plans.h"
#include "platform/os/escape.h"

namespace cli {

namespace {

constexpr int last_row = axt::channel_count - 1;

// ---- rows -------------------------------------------------------------------------------------

// "7", "007" or "199": a row of the table; nothing for anything else.
std::optional<int> row_number(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > last_row) return std::nullopt;
    return value;
}

struct row_range {
    int first = 0, last = 0;
};

// "N" or "N-M", N not after M.
std::optional<row_range> range_of(std::string_view text) {
    const std::size_t dash = text.find('-');
    const std::optional<int> first = row_number(text.substr(0, dash));
    const std::optional<int> last =
        dash == std::string_view::npos ? first : row_number(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return row_range{*first, *last};
}

std::string rows_usage(std::string_view text) {
    return "ROWS \"" + escape_controls(text) +
           "\": rows are N, N-M (N not after M) or a comma list of both, 000-199";
}

// The rows of a ROWS word, each once, in their order in the table (a row a list names twice
// is still the one row); nothing after the usage error's message.
std::optional<std::vector<int>> rows_of(std::string_view text) {
    std::array<bool, axt::channel_count> named{};
    for (std::string_view rest = text;;) {
        const std::size_t comma = rest.find(',');
        const std::optional<row_range> range = range_of(rest.substr(0, comma));
        if (!range) {
            usage_error(rows_usage(text));
            return std::nullopt;
        }
        for (int r = range->first; r <= range->last; ++r) named[static_cast<std::size_t>(r)] = true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    std::vector<int> rows;
    for (int r = 0; r < axt::channel_count; ++r)
        if (named[static_cast<std::size_t>(r)]) rows.push_back(r);
    return rows;
}

// "003, 007, 012" or "010-014": rows as the messages list them.
std::string row_list(const std::vector<int>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        if (!text.empty()) text += ", ";
        text += number_text(rows[i]);
        if (end > i) text += "-" + number_text(rows[end]);
        i = end;
    }
    return text;
}

// "row 005 is", "rows 010-011 are": rows as the subject of a refusal.
std::string rows_are(const std::vector<int>& rows) {
    const bool one = rows.size() == 1;
    return (one ? "row " : "rows ") + row_list(rows) + (one ? " is" : " are");
}

// A channel (or an empty row) as row `number` of the table holds it.
axt::channel_row renumbered(const axt::channel_row& row, int number) {
    axt::channel_row moved{};
    if (!axt::holds_channel(row)) {
        axt::format_blank_row(moved.data(), number);
        return moved;
    }
    char frequency[9] = {}, offset[9] = {};
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    axt::split_channel(row.data(), frequency, frequency_select, offset, offset_select,
                       ctcss_select, tone_select);
    axt::merge_channel(moved.data(), number, frequency, frequency_select, offset, offset_select,
                       ctcss_select, tone_select);
    return moved;
}

axt::channel_row empty_row(int number) { return renumbered(axt::channel_row{}, number); }

axt::channel_row& row_at(channel_table& rows, int number) {
    return rows[static_cast<std::size_t>(number)];
}
const axt::channel_row& row_at(const channel_table& rows, int number) {
    return rows[static_cast<std::size_t>(number)];
}

// ---- reading, refusing and writing -------------------------------------------------------

// The output is always a channel file: a name that says image or CSV is a usage error.
int judge_output_name(const std::string& out) {
    if (axt::is_image_name(out) || axt::ends_with_ignoring_case(out, ".csv"))
        return usage_error("-o " + escape_controls(out) +
                           ": the output is a channel file, not a .bin, .hex or .csv file");
    return exit_ok;
}

// A plan in any form, with the options of a new table where its form has none, and the kind
// of file it was; false after the messages.
bool read_plan(const std::string& name, const arguments& args, axt::channel_plan& plan,
               axt::plan_kind& kind) {
    axt::install_plan(axt::blank_plan());
    if (!load_table(name, losses_of(args), &kind)) return false;
    plan = axt::current_plan();
    return true;
}

// OUT may be a file read only when that is a channel file, which it then replaces whole: a
// CSV file named as a channel file would otherwise be lost under the channel file.
int judge_output_over_input(const std::string& out, const std::string& input, axt::plan_kind kind) {
    std::error_code error;
    if (kind == axt::plan_kind::channel_file || !std::filesystem::equivalent(out, input, error))
        return exit_ok;
    return usage_error("-o " + escape_controls(out) + " is " + escape_controls(input) +
                       ", which is no channel file: write the channel file under another name");
}

// Every line of a refusal, naming the plan, then that OUT was not written; exit_refused.
int refused(const arguments& args, const std::string& command,
            const std::vector<std::string>& lines) {
    for (const std::string& line : lines) file_message(args.files[0], command + " refused: " + line);
    file_message(args.value("-o"), "not written");
    return exit_refused;
}

// The edited plan written whole to OUT (unless --dry-run), then each changed channel on
// standard output as diff prints it; OUT is written even when nothing changed, so it always
// holds the plan the command was asked for.
int finish(const arguments& args, const axt::channel_plan& before, const axt::channel_plan& after) {
    const std::string& out = args.value("-o");
    const std::string changes = channel_differences(before.rows, after.rows);
    if (!args.has("--dry-run") &&
        !save_output(out, axt::channel_file_text(after), axt::file_form::text))
        return exit_file;
    print(changes);
    if (changes.empty()) message("no channel changed");
    if (args.has("--dry-run")) file_message(out, "not written (--dry-run)");
    return exit_ok;
}

// The plan of FILE (the first word), with OUT judged first; 0, or the status after the message.
int read_edited_plan(const arguments& args, axt::channel_plan& plan) {
    if (const int status = judge_output_name(args.value("-o")); status != exit_ok) return status;
    axt::plan_kind kind{};
    if (!read_plan(args.files[0], args, plan, kind)) return exit_file;
    return judge_output_over_input(args.value("-o"), args.files[0], kind);
}

// ---- merge ---------------------------------------------------------------------------------

// "1 channel", "2 channels".
std::string counted(int count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// The row of the table holding a channel identical to this one; -1 when none does.
int identical_row(const channel_table& rows, const axt::channel_row& channel) {
    for (int r = 0; r < axt::channel_count; ++r)
        if (axt::holds_channel(row_at(rows, r)) && identical_channels(row_at(rows, r), channel))
            return r;
    return -1;
}

struct merge_request {
    std::optional<int> at;  // --at: into the empty rows from this one on
    bool replace = false;
};

// ADD's channels into the plan; the refusal's lines, none when merged.
std::vector<std::string> merge_into(channel_table& rows, const channel_table& add,
                                    const merge_request& request, std::string& skipped) {
    std::vector<int> collisions;
    int next_free = request.at.value_or(0), missing = 0, needed = 0, skips = 0;
    for (int a = 0; a < axt::channel_count; ++a) {
        const axt::channel_row& channel = row_at(add, a);
        if (!axt::holds_channel(channel)) continue;
        // Not added twice: a channel the plan holds already, at any row, BASE's or added.
        if (const int same = identical_row(rows, channel); same >= 0) {
            skipped += (skips++ ? ", " : "") + number_text(a);
            if (same != a) skipped += " is " + number_text(same);
            continue;
        }
        if (request.at) {
            ++needed;
            while (next_free <= last_row && axt::holds_channel(row_at(rows, next_free))) ++next_free;
            if (next_free > last_row) {
                ++missing;
                continue;
            }
            row_at(rows, next_free) = renumbered(channel, next_free);
            continue;
        }
        if (axt::holds_channel(row_at(rows, a)) && !request.replace) {
            collisions.push_back(a);
            continue;
        }
        row_at(rows, a) = channel;
    }
    if (skips > 0)
        skipped = counted(skips, "channel") + " already in the plan, not added twice (" + skipped + ")";
    if (!collisions.empty())
        return {rows_are(collisions) + " filled in both plans (--replace: ADD's channels win "
                "there; --at ROW: into empty rows)"};
    if (missing > 0)
        return {counted(needed, "channel") + " of ADD for " + counted(needed - missing, "empty row") +
                " from row " + number_text(*request.at) + " on: " + std::to_string(missing) +
                " missing"};
    return {};
}

// ---- sort ----------------------------------------------------------------------------------

enum class sort_key { receive, transmit, tone };

struct channel_selects {
    std::string frequency;
    int ctcss_select = 1, tone_select = 1;
};

channel_selects selects_of(const axt::channel_row& row) {
    char frequency[9] = {}, offset[9] = {};
    int frequency_select = 1, offset_select = 1;
    channel_selects s;
    axt::split_channel(row.data(), frequency, frequency_select, offset, offset_select,
                       s.ctcss_select, s.tone_select);
    s.frequency = frequency;
    return s;
}

// Whether channel a goes before channel b. Frequencies are MMM.KKKK, so their texts sort as
// their values; the tones are in tone_list's order, which is their values'.
bool goes_before(sort_key key, const axt::channel_row& a, const axt::channel_row& b) {
    switch (key) {
        case sort_key::transmit: return axt::transmit_frequency(a) < axt::transmit_frequency(b);
        case sort_key::tone: {
            const channel_selects sa = selects_of(a), sb = selects_of(b);
            const int ta = sa.ctcss_select == 1 ? 0 : sa.tone_select;
            const int tb = sb.ctcss_select == 1 ? 0 : sb.tone_select;
            return ta < tb;
        }
        case sort_key::receive: break;
    }
    return selects_of(a).frequency < selects_of(b).frequency;
}

std::optional<sort_key> sort_key_of(const std::string& text) {
    if (text == "receive") return sort_key::receive;
    if (text == "transmit") return sort_key::transmit;
    if (text == "tone") return sort_key::tone;
    return std::nullopt;
}

// ---- move ----------------------------------------------------------------------------------

// The block moved to `to`; the refusal's lines, none when moved.
std::vector<std::string> move_block(channel_table& rows, row_range block, int to, bool insert) {
    const int length = block.last - block.first + 1;
    const std::string asked = number_text(block.first) + "-" + number_text(block.last) +
                              " --to " + number_text(to);
    if (to + length - 1 > last_row) {
        std::vector<int> past;
        for (int r = block.first + (last_row + 1 - to); r <= block.last; ++r) past.push_back(r);
        return {asked + ": " + rows_are(past) + " past row 199"};
    }
    const channel_table before = rows;
    for (int r = block.first; r <= block.last; ++r) row_at(rows, r) = empty_row(r);
    if (insert) {
        // The rows from `to` on make room; none of them may be pushed past the last row.
        std::vector<int> pushed;
        for (int r = std::max(to, last_row + 1 - length); r <= last_row; ++r)
            if (axt::holds_channel(row_at(rows, r))) pushed.push_back(r);
        if (!pushed.empty())
            return {asked + " --insert: " + rows_are(pushed) + " pushed past row 199"};
        for (int r = last_row - length; r >= to; --r)
            row_at(rows, r + length) = renumbered(row_at(rows, r), r + length);
    } else {
        std::vector<int> filled;
        for (int r = to; r < to + length; ++r)
            if ((r < block.first || r > block.last) && axt::holds_channel(row_at(before, r)))
                filled.push_back(r);
        if (!filled.empty()) return {asked + ": " + rows_are(filled) + " filled"};
    }
    for (int k = 0; k < length; ++k)
        row_at(rows, to + k) = renumbered(row_at(before, block.first + k), to + k);
    return {};
}

// ---- set -----------------------------------------------------------------------------------

struct field_kind {
    std::string_view name;
    axt::channel_field field;
};
constexpr std::array<field_kind, 4> fields{{
    {"receive", axt::channel_field::receive},
    {"offset", axt::channel_field::offset},
    {"mode", axt::channel_field::mode},
    {"tone", axt::channel_field::tone},
}};
constexpr std::array<std::string_view, 3> mode_words{"None", "Tone", "T/TSQ"};
constexpr std::string_view no_tone = "None ";  // the tone column of a channel of mode None

// The values set, each as given, by field.
struct settings {
    std::array<std::optional<std::string>, fields.size()> given;
    std::optional<std::string>& of(axt::channel_field field) {
        return given[static_cast<std::size_t>(
            std::find_if(fields.begin(), fields.end(), [&](const field_kind& f) { return f.field == field; }) -
            fields.begin())];
    }
};

// The FIELD=VALUE words; nothing after the usage error's message.
std::optional<settings> settings_of(const std::vector<std::string>& words) {
    settings s;
    for (const std::string& word : words) {
        const std::size_t eq = word.find('=');
        const auto known = std::find_if(fields.begin(), fields.end(), [&](const field_kind& f) {
            return eq != std::string::npos && word.compare(0, eq, f.name) == 0 && f.name.size() == eq;
        });
        if (known == fields.end()) {
            usage_error("\"" + escape_controls(word) +
                        "\" is no FIELD=VALUE: the fields are receive, offset, mode and tone");
            return std::nullopt;
        }
        std::optional<std::string>& value = s.of(known->field);
        if (value) {
            usage_error("set gives " + std::string(known->name) + " twice");
            return std::nullopt;
        }
        value = word.substr(eq + 1);
    }
    return s;
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number written short, "145.5" or "0.6", as the column writes it: the whole part with
// leading zeros to `whole` digits, the fraction with trailing zeros to `fraction` digits.
// Anything else stays as it was given, for the reader to judge.
std::string widened(std::string_view text, std::size_t whole, std::size_t fraction) {
    const std::size_t dot = std::min(text.find('.'), text.size());
    const std::string_view integer = text.substr(0, dot);
    const std::string_view decimals = text.substr(std::min(dot + 1, text.size()));
    if (integer.empty() || integer.size() > whole || decimals.size() > fraction ||
        !all_digits(integer) || !all_digits(decimals))
        return std::string(text);
    return std::string(whole - integer.size(), '0') + std::string(integer) + "." +
           std::string(decimals) + std::string(fraction - decimals.size(), '0');
}

std::string receive_text(std::string_view value) { return widened(value, 3, 4); }

// "-0.6" as "-00.6000"; a zero offset has the blank sign, as every zero offset of a table.
std::string offset_text(std::string_view value) {
    const bool signed_value = !value.empty() && (value[0] == '+' || value[0] == '-' || value[0] == ' ');
    const char sign = signed_value ? value[0] : ' ';
    const std::string number = widened(signed_value ? value.substr(1) : value, 2, 4);
    if (number == "00.0000") return " " + number;
    return std::string(1, sign) + number;
}

// "88.5" as the tone column writes it (right-aligned by the row's layout); "100" as "100.0".
std::string tone_text(std::string_view value) {
    std::string_view whole = value.substr(0, std::min(value.find('.'), value.size()));
    while (whole.size() > 1 && whole.front() == '0') {
        whole.remove_prefix(1);
        value.remove_prefix(1);
    }
    if (!whole.empty() && whole.size() == value.size() && all_digits(whole))
        return std::string(value) + ".0";
    return std::string(value);
}

// A filled row's values as the columns of a channel line hold them.
axt::channel_texts texts_of(const axt::channel_row& row) {
    char frequency[9] = {}, offset[9] = " 00.0000";
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    axt::split_channel(row.data(), frequency, frequency_select, offset, offset_select,
                       ctcss_select, tone_select);
    const auto mode = static_cast<std::size_t>(std::clamp(ctcss_select, 1, 3) - 1);
    const auto tone = static_cast<std::size_t>(std::clamp(tone_select, 1, 50) - 1);
    return {frequency, offset, std::string(mode_words[mode]),
            mode == 0 ? std::string(no_tone) : std::string(axt::tone_list[tone])};
}

// What a record cannot hold, without the channel the message names: the row is named first.
std::string radio_fault(std::string_view message) {
    return std::string(message.substr(0, message.find("; Channel")));
}

// Row `number` with the settings, or why not (the row and the field named).
std::optional<std::string> set_row(axt::channel_row& row, int number, settings& s) {
    const bool filled = axt::holds_channel(row);
    if (!filled && !s.of(axt::channel_field::receive)) return std::nullopt;  // stays empty
    // A new channel starts as one does in the edit panel: no offset, mode None.
    axt::channel_texts texts =
        filled ? texts_of(row) : axt::channel_texts{"", " 00.0000", "None", std::string(no_tone)};
    const bool tone_held = texts.tone != no_tone;
    const std::optional<std::string> &receive = s.of(axt::channel_field::receive),
                                     &offset = s.of(axt::channel_field::offset),
                                     &mode = s.of(axt::channel_field::mode),
                                     &tone = s.of(axt::channel_field::tone);
    if (receive) texts.receive = receive_text(*receive);
    if (offset) texts.offset = offset_text(*offset);
    if (mode) texts.mode = *mode;
    if (tone) texts.tone = *tone == "None" ? std::string(no_tone) : tone_text(*tone);
    const std::string where = "row " + number_text(number) + ", ";
    const auto shown = [&](axt::channel_field field) {
        switch (field) {
            case axt::channel_field::receive: return "receive " + escape_controls(trimmed(texts.receive));
            case axt::channel_field::offset: return "offset " + escape_controls(trimmed(texts.offset));
            case axt::channel_field::mode: return "mode " + escape_controls(texts.mode);
            case axt::channel_field::tone: return "tone " + escape_controls(trimmed(texts.tone));
            case axt::channel_field::combination: break;
        }
        return "receive " + escape_controls(trimmed(texts.receive)) + " with offset " +
               escape_controls(trimmed(texts.offset));
    };
    // A non-zero offset shifts one way: a blank sign would leave the way to the radio.
    if (offset && texts.offset.size() == 8 && texts.offset[0] == ' ' && texts.offset != " 00.0000")
        return where + shown(axt::channel_field::offset) + ": Bad Offset (a non-zero offset needs + or -)";

    axt::channel_row result{};
    if (const std::optional<axt::value_fault> fault = axt::judge_channel_values(number, texts, result))
        return where + shown(fault->field) + ": " + fault->message;
    const bool tone_mode = selects_of(result).ctcss_select != 1;
    if (!tone_mode && tone && texts.tone != no_tone)
        return where + shown(axt::channel_field::tone) +
               ": the mode stays None (give mode=Tone or mode=T/TSQ with it)";
    if (tone_mode && tone && texts.tone == no_tone)
        return where + shown(axt::channel_field::tone) + ": mode " + trimmed(texts.mode) + " needs a tone";
    if (tone_mode && !tone && !tone_held)
        return where + shown(axt::channel_field::mode) + ": a tone is needed, and none is given or held";
    if (const char* unheld = axt::unheld_row_message(result)) {
        const bool offset_fault = std::string_view(unheld) == axt::offset_too_large_message;
        return where + shown(offset_fault ? axt::channel_field::offset : axt::channel_field::receive) +
               ": " + radio_fault(unheld);
    }
    row = result;
    return std::nullopt;
}

}  // namespace

std::string set_field_words() {
    std::string words;
    for (const field_kind& f : fields) {
        if (f.field == axt::channel_field::mode) {
            for (const std::string_view mode : mode_words) words += "mode=" + std::string(mode) + " ";
            continue;
        }
        words += std::string(f.name) + "= ";
    }
    words.pop_back();
    return words;
}

int command_merge(const arguments& args) {
    merge_request request;
    request.replace = args.has("--replace");
    if (args.has("--at")) {
        request.at = row_number(args.value("--at"));
        if (!request.at) return usage_error("--at " + escape_controls(args.value("--at")) + ": a row is 000-199");
        if (request.replace)
            return usage_error("merge takes --at or --replace, not both: --at fills only empty rows");
    }
    if (const int status = judge_output_name(args.value("-o")); status != exit_ok) return status;
    axt::channel_plan base, add;
    std::array<axt::plan_kind, 2> kinds{};
    if (!read_plan(args.files[0], args, base, kinds[0]) || !read_plan(args.files[1], args, add, kinds[1]))
        return exit_file;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (const int status = judge_output_over_input(args.value("-o"), args.files[i], kinds[i]);
            status != exit_ok)
            return status;
    axt::channel_plan merged = base;
    std::string skipped;
    const std::vector<std::string> refusal = merge_into(merged.rows, add.rows, request, skipped);
    if (!refusal.empty()) return refused(args, "merge", refusal);
    if (!skipped.empty()) file_message(args.files[1], skipped);
    return finish(args, base, merged);
}

int command_sort(const arguments& args) {
    const std::optional<sort_key> key = sort_key_of(args.has("--by") ? args.value("--by") : "receive");
    if (!key)
        return usage_error("--by " + escape_controls(args.value("--by")) + ": receive, transmit or tone");
    std::vector<int> rows;
    if (args.files.size() > 1) {
        std::optional<std::vector<int>> named = rows_of(args.files[1]);
        if (!named) return exit_usage;
        rows = *named;
    } else {
        for (int r = 0; r < axt::channel_count; ++r) rows.push_back(r);
    }
    axt::channel_plan plan;
    if (const int status = read_edited_plan(args, plan); status != exit_ok) return status;
    std::vector<axt::channel_row> channels;
    for (const int r : rows)
        if (axt::holds_channel(row_at(plan.rows, r))) channels.push_back(row_at(plan.rows, r));
    std::stable_sort(channels.begin(), channels.end(),
                     [&](const axt::channel_row& a, const axt::channel_row& b) { return goes_before(*key, a, b); });
    axt::channel_plan sorted = plan;
    for (std::size_t k = 0; k < rows.size(); ++k)
        row_at(sorted.rows, rows[k]) =
            k < channels.size() ? renumbered(channels[k], rows[k]) : empty_row(rows[k]);
    return finish(args, plan, sorted);
}

int command_move(const arguments& args) {
    const std::optional<row_range> block = range_of(args.files[1]);
    if (!block) return usage_error(rows_usage(args.files[1]) + "; move takes one block, N-M");
    const std::optional<int> to = row_number(args.value("--to"));
    if (!to) return usage_error("--to " + escape_controls(args.value("--to")) + ": a row is 000-199");
    axt::channel_plan plan;
    if (const int status = read_edited_plan(args, plan); status != exit_ok) return status;
    axt::channel_plan moved = plan;
    const std::vector<std::string> refusal = move_block(moved.rows, *block, *to, args.has("--insert"));
    if (!refusal.empty()) return refused(args, "move", refusal);
    return finish(args, plan, moved);
}

int command_set(const arguments& args) {
    const std::optional<std::vector<int>> rows = rows_of(args.files[1]);
    if (!rows) return exit_usage;
    std::optional<settings> s =
        settings_of(std::vector<std::string>(args.files.begin() + 2, args.files.end()));
    if (!s) return exit_usage;
    axt::channel_plan plan;
    if (const int status = read_edited_plan(args, plan); status != exit_ok) return status;
    axt::channel_plan changed = plan;
    std::vector<std::string> refusal;
    for (const int r : *rows)
        if (const std::optional<std::string> fault = set_row(row_at(changed.rows, r), r, *s))
            refusal.push_back(*fault);
    if (!refusal.empty()) return refused(args, "set", refusal);
    return finish(args, plan, changed);
}

int command_blank(const arguments& args) {
    const std::optional<std::vector<int>> rows = rows_of(args.files[1]);
    if (!rows) return exit_usage;
    axt::channel_plan plan;
    if (const int status = read_edited_plan(args, plan); status != exit_ok) return status;
    axt::channel_plan blanked = plan;
    for (const int r : *rows) row_at(blanked.rows, r) = empty_row(r);
    return finish(args, plan, blanked);
}

}  // namespace cli
