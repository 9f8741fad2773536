// CHIRP's generic CSV channel files. A row is turned into CSV from its own digits by integer
// arithmetic, and a CSV row becomes a channel only through the frequency and offset checks
// of the edit panel, so an import can hold nothing the operator could not have typed.
#include "axt/chirp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "axt/channel.h"
#include "platform/os/escape.h"

namespace axt {

namespace {

constexpr std::array<std::string_view, 21> export_columns = {
    "Location", "Name",       "Frequency",   "Duplex",   "Offset",    "Tone",   "rToneFreq",
    "cToneFreq", "DtcsCode",  "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep",
    "Skip",     "Power",      "Comment",     "URCALL",   "RPT1CALL",  "RPT2CALL", "DVCODE"};

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view header_start = "Location,";
constexpr std::string_view default_tone = "88.5";  // what CHIRP puts where no tone is used
constexpr std::string_view zero_offset = " 00.0000";
constexpr std::uint64_t export_power_centiwatts = 5000;  // the "50W" of every exported line
constexpr std::size_t longest_quoted_value = 12;  // of a file's own text inside a message

constexpr std::uint64_t hz_per_mhz = 1'000'000;
constexpr std::uint64_t hz_per_unit = 100;  // the rows' fractions count 100 Hz

// ---- small text helpers -----------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The file's own text as a message quotes it: short, so the message fits the error box (cut
// where a character begins, not inside one), and with its control characters written out.
std::string quoted(std::string_view text) {
    std::size_t cut = std::min(text.size(), longest_quoted_value);
    const auto continues_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (cut > 0 && cut < text.size() && continues_character(text[cut])) --cut;
    std::string q = escape_controls(text.substr(0, cut));
    if (cut < text.size()) q += "...";
    return "\"" + q + "\"";
}

// A decimal number with at most `decimals` digits after the point, in units of
// 10^-decimals. False for anything else (signs, exponents, a second point, no digits).
bool parse_decimal(std::string_view text, int decimals, std::uint64_t& value) {
    constexpr std::size_t longest_integer = 9;
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.size() > longest_integer || fraction.size() > static_cast<std::size_t>(decimals))
        return false;
    if (whole.empty() && fraction.empty()) return false;
    if (!std::all_of(whole.begin(), whole.end(), is_digit) ||
        !std::all_of(fraction.begin(), fraction.end(), is_digit))
        return false;
    value = 0;
    for (char c : whole) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    for (int i = 0; i < decimals; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        value = value * 10 + (at < fraction.size() ? static_cast<std::uint64_t>(fraction[at] - '0') : 0);
    }
    return true;
}

// A frequency as CHIRP writes and reads one: MHz with at most six decimals, or with a
// " MHz" or " kHz" suffix. In hertz.
bool parse_frequency(std::string_view text, std::uint64_t& hz) {
    text = trimmed(text);
    int decimals = 6;  // millionths of a MHz, or thousandths of a kHz: hertz either way
    if (text.size() >= 3 && same_ignoring_case(text.substr(text.size() - 3), "khz")) {
        text = trimmed(text.substr(0, text.size() - 3));
        decimals = 3;
    } else if (text.size() >= 3 && same_ignoring_case(text.substr(text.size() - 3), "mhz")) {
        text = trimmed(text.substr(0, text.size() - 3));
    }
    return parse_decimal(text, decimals, hz);
}

// A tone in tenths of a hertz, rounded; false when the text is no number.
bool parse_tone(std::string_view text, unsigned& tenths) {
    std::uint64_t hundredths = 0;
    if (!parse_decimal(trimmed(text), 2, hundredths) || hundredths > 100'000) return false;
    tenths = static_cast<unsigned>((hundredths + 5) / 10);
    return true;
}

// The position (1..50) of the tone in the tone list, 0 when it is none of them.
int tone_position(unsigned tenths) {
    for (std::size_t i = 0; i < tone_list.size(); ++i) {
        unsigned listed = 0;
        if (parse_tone(tone_list[i], listed) && listed == tenths) return static_cast<int>(i) + 1;
    }
    return 0;
}

unsigned digits_value(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// ---- the export ---------------------------------------------------------------------------

// "MMM.KKKK" or "sMM.KKKK" (the sign dropped) as MHz with six decimals: "146.520000".
std::string mhz_text(std::string_view digits) {
    const auto point = digits.find('.');
    const unsigned whole = digits_value(digits.substr(0, point));
    return std::to_string(whole) + "." + std::string(digits.substr(point + 1, 4)) + "00";
}

std::string tone_text(int tone_select) {
    if (tone_select < 1 || tone_select > static_cast<int>(tone_list.size()))
        return std::string(default_tone);
    return std::string(trimmed(tone_list[static_cast<std::size_t>(tone_select - 1)]));
}

std::string export_line(const channel_row& row) {
    char frequency[9] = "000.0000";
    char offset[9] = " 00.0000";
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    split_channel(row.data(), frequency, frequency_select, offset, offset_select, ctcss_select,
                  tone_select);
    const unsigned number = digits_value(std::string_view(row.data() + 2, 3));
    const unsigned units = digits_value(std::string_view(frequency + 4, 4));
    const char sign = offset[0];
    const std::string tone = ctcss_select == 1 ? std::string(default_tone) : tone_text(tone_select);

    std::string line = std::to_string(number) + ",";
    line += "," + mhz_text(frequency);
    line += std::string(",") + (sign == '+' || sign == '-' ? std::string(1, sign) : "");
    line += "," + mhz_text(std::string_view(offset + 1, 7));
    line += ctcss_select == 2 ? ",Tone" : ctcss_select == 3 ? ",TSQL" : ",";
    line += "," + tone + "," + tone;
    line += ",023,NN,023,Tone->Tone,FM";
    line += units % 50 == 0 ? ",5.00" : ",12.50";
    line += ",," + std::to_string(export_power_centiwatts / 100) + "W,,,,,";
    return line + "\r\n";
}

// ---- the CSV text ----------------------------------------------------------------------

struct csv_record {
    int line = 0;  // where it begins
    std::vector<std::string> fields;
};

struct csv_reader {
    std::string_view text;
    std::size_t pos = 0;
    int line = 1;

    bool at_end() const { return pos >= text.size(); }

    // A line ends in CR LF, LF, or a CR alone as old spreadsheets on some systems write it.
    bool at_line_end() const { return !at_end() && (text[pos] == '\n' || text[pos] == '\r'); }

    // At a line end: steps over it.
    bool take_line_end() {
        if (text.substr(pos, 2) == "\r\n") pos += 2;
        else if (at_line_end()) ++pos;
        else return false;
        ++line;
        return true;
    }

    void skip_line() {
        while (!at_end() && !take_line_end()) ++pos;
    }

    // One field, quoted or not; false for a quote that is never closed.
    bool field(std::string& out) {
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            for (;;) {
                if (at_end()) return false;
                if (text[pos] == '"') {
                    if (text.substr(pos, 2) == "\"\"") {
                        out += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (text[pos] == '\n' || (text[pos] == '\r' && text.substr(pos, 2) != "\r\n"))
                    ++line;
                out += text[pos++];
            }
        }
        // Unquoted text, and anything after a closing quote, up to the comma or line end.
        while (!at_end() && text[pos] != ',' && !at_line_end()) out += text[pos++];
        return true;
    }

    // The next record; false with `unclosed` set when a quote runs to the end of the text.
    bool record(csv_record& r, bool& unclosed) {
        r = csv_record{line, {}};
        for (;;) {
            std::string value;
            if (!field(value)) {
                unclosed = true;
                return false;
            }
            r.fields.push_back(std::move(value));
            if (!at_end() && text[pos] == ',') {
                ++pos;
                continue;
            }
            take_line_end();
            return true;
        }
    }
};

// Steps over the BOM and the comment lines before the header.
void skip_preamble(csv_reader& in) {
    if (in.text.substr(0, utf8_bom.size()) == utf8_bom) in.pos = utf8_bom.size();
    while (!in.at_end() && in.text[in.pos] == '#') in.skip_line();
}

// ---- the import ----------------------------------------------------------------------------

struct column_map {
    std::vector<std::string> names;
    int index(std::string_view name) const {
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    bool has(std::string_view name) const { return index(name) >= 0; }
};

struct row_reader {
    const column_map& columns;
    const csv_record& record;
    fault_list& faults;
    bool bad = false;

    // The field of a column, or the fallback when the file has no such column.
    std::string_view value(std::string_view column, std::string_view fallback = "") const {
        const int i = columns.index(column);
        return i < 0 ? fallback : trimmed(record.fields[static_cast<std::size_t>(i)]);
    }

    void fault(std::string_view column, std::string message) {
        faults.add({record.line, std::string(column), std::move(message)});
        bad = true;
    }
};

// The tone of a column: its position in the tone list, or 0 after a fault.
int read_tone(row_reader& r, std::string_view column) {
    const std::string_view text = r.value(column, default_tone);
    unsigned tenths = 0;
    const int position = parse_tone(text, tenths) ? tone_position(tenths) : 0;
    if (position == 0) r.fault(column, "Tone " + quoted(text) + " Is Not In The Tone List");
    return position;
}

// The CTCSS mode and tone of a row: false after a fault.
bool read_tone_mode(row_reader& r, int& ctcss_select, int& tone_select) {
    const std::string_view mode = r.value("Tone");
    if (mode.empty()) {
        ctcss_select = 1;
        tone_select = 1;
        return true;
    }
    if (mode == "Tone") {
        ctcss_select = 2;
        tone_select = read_tone(r, "rToneFreq");
        return tone_select != 0;
    }
    if (mode == "TSQL") {
        ctcss_select = 3;
        tone_select = read_tone(r, r.columns.has("cToneFreq") ? "cToneFreq" : "rToneFreq");
        return tone_select != 0;
    }
    if (mode == "Cross") {
        const std::string_view cross = r.value("CrossMode", "Tone->Tone");
        if (cross != "Tone->Tone") {
            r.fault("CrossMode", "Cross Mode " + quoted(cross) + " Cannot Be Held");
            return false;
        }
        const int sent = read_tone(r, "rToneFreq");
        const int received = read_tone(r, "cToneFreq");
        if (sent == 0 || received == 0) return false;
        if (sent != received) {
            r.fault("cToneFreq", "Tone->Tone With Two Different Tones Cannot Be Held");
            return false;
        }
        ctcss_select = 3;
        tone_select = sent;
        return true;
    }
    if (mode == "DTCS" || mode == "DTCS-R" || mode == "TSQL-R")
        r.fault("Tone", "Tone Mode " + std::string(mode) + " Cannot Be Held");
    else
        r.fault("Tone", "Unknown Tone Mode " + quoted(mode));
    return false;
}

// The receive frequency through the frequency field's check (against a zero offset, as it
// is first typed into a new channel); its normalised text, or empty after a fault.
std::string read_frequency(row_reader& r, std::uint64_t hz) {
    if (hz % hz_per_unit != 0 || hz / hz_per_mhz > 999) {
        r.fault("Frequency", frequency_range_message);
        return "";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%03u.%04u", static_cast<unsigned>(hz / hz_per_mhz),
                  static_cast<unsigned>(hz % hz_per_mhz / hz_per_unit));
    char formatted[9] = {};
    if (const char* message = frequency_fault(text, zero_offset.data(), formatted)) {
        r.fault("Frequency", message);
        return "";
    }
    return formatted;
}

// The signed offset in hertz from Duplex and Offset; false after a fault.
bool read_shift(row_reader& r, std::uint64_t receive_hz, char& sign, std::uint64_t& hz) {
    const std::string_view duplex = r.value("Duplex");
    sign = ' ';
    hz = 0;
    if (duplex.empty()) return true;
    if (same_ignoring_case(duplex, "off")) {
        r.fault("Duplex", "Duplex off (Receive Only) Cannot Be Held");
        return false;
    }
    const bool split = same_ignoring_case(duplex, "split");
    if (!split && duplex != "+" && duplex != "-") {
        r.fault("Duplex", "Duplex " + quoted(duplex) + " Is Not +, - or split");
        return false;
    }
    const std::string_view text = r.value("Offset", "0");
    std::uint64_t value = 0;
    if (!parse_frequency(text, value)) {
        r.fault("Offset", "Offset " + quoted(text) + " Is Not A Number Of MHz");
        return false;
    }
    if (!split) {
        sign = duplex[0];
        hz = value;
    } else {
        // Transmit minus receive; the same frequency is no offset.
        sign = value < receive_hz ? '-' : value > receive_hz ? '+' : ' ';
        hz = value < receive_hz ? receive_hz - value : value - receive_hz;
    }
    return true;
}

// The offset through the offset field's check against the frequency; its normalised text,
// or empty after a fault.
std::string read_offset(row_reader& r, const std::string& frequency, char sign, std::uint64_t hz) {
    if (hz / hz_per_mhz > 99) {
        r.fault("Offset", offset_range_message);
        return "";
    }
    if (hz % hz_per_unit != 0) {  // no transmit frequency on a step
        r.fault("Offset", combination_message);
        return "";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%c%02u.%04u", sign, static_cast<unsigned>(hz / hz_per_mhz),
                  static_cast<unsigned>(hz % hz_per_mhz / hz_per_unit));
    char formatted[9] = {};
    if (const char* message = offset_fault(frequency.c_str(), text, formatted)) {
        r.fault("Offset", message);
        return "";
    }
    // The field writes a zero offset with a blank sign; a channel file may give it a sign
    // ("-00.0000"), which its export keeps in Duplex, and so its import does too.
    if (hz == 0) formatted[0] = sign;
    return formatted;
}

// The modulation: FM, or NFM taken as FM (noted); an empty field or no column is FM. False
// after a fault.
bool read_mode(row_reader& r, bool& narrow) {
    const std::string_view mode = r.value("Mode");
    narrow = same_ignoring_case(mode, "NFM");
    if (mode.empty() || narrow || same_ignoring_case(mode, "FM")) return true;
    r.fault("Mode", "Mode " + quoted(mode) + " Cannot Be Held");
    return false;
}

// What a row may give that a channel does not keep, each with why; the notices come in this
// order.
enum class dropped { name, comment, skip, power, narrow_fm, kinds };
struct dropped_kind {
    std::string_view what;
    std::string_view reason;
};
constexpr std::array<dropped_kind, static_cast<std::size_t>(dropped::kinds)> dropped_kinds = {{
    {"Name not kept", "the radio has no channel names"},
    {"Comment not kept", "the radio has no comments"},
    {"Skip not kept", "the radio has no scan skip marks"},
    {"Power not kept", "a channel holds no power level"},
    {"Mode NFM taken as FM", "the radio has no narrow FM"},
}};

// How many lines gave each kind of value not kept.
struct dropped_tally {
    std::array<int, static_cast<std::size_t>(dropped::kinds)> lines{};

    void add(dropped kind) { ++lines[static_cast<std::size_t>(kind)]; }
    std::vector<plan_notice> notices() const {
        std::vector<plan_notice> out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] > 0)
                out.push_back({std::string(dropped_kinds[i].what),
                               std::string(dropped_kinds[i].reason), lines[i]});
        return out;
    }
};

// The power the export writes, in any of the forms a spreadsheet may leave ("50W", "50.0 W").
bool is_export_power(std::string_view text) {
    if (!text.empty() && (text.back() == 'W' || text.back() == 'w')) text.remove_suffix(1);
    std::uint64_t centiwatts = 0;
    return parse_decimal(trimmed(text), 2, centiwatts) && centiwatts == export_power_centiwatts;
}

// Notes what a good row gives that its channel does not keep.
void tally_dropped(const row_reader& r, bool narrow, dropped_tally& tally) {
    if (!r.value("Name").empty()) tally.add(dropped::name);
    if (!r.value("Comment").empty()) tally.add(dropped::comment);
    if (!r.value("Skip").empty()) tally.add(dropped::skip);
    const std::string_view power = r.value("Power");
    if (!power.empty() && !is_export_power(power)) tally.add(dropped::power);
    if (narrow) tally.add(dropped::narrow_fm);
}

// The channel number; -1 after a fault.
int read_location(row_reader& r, const std::array<int, channel_count>& first_line) {
    const std::string_view text = r.value("Location");
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), is_digit)) {
        r.fault("Location", "Location " + quoted(text) + " Is Not A Number");
        return -1;
    }
    const unsigned number = digits_value(text);
    if (number >= channel_count) {
        r.fault("Location", "Location " + std::to_string(number) + " Greater Than 199");
        return -1;
    }
    if (first_line[number] != 0) {
        r.fault("Location", "Location " + std::to_string(number) + " Also On Line " +
                                std::to_string(first_line[number]));
        return -1;
    }
    return static_cast<int>(number);
}

void read_row(row_reader& r, channel_plan& plan, std::array<int, channel_count>& first_line,
              dropped_tally& tally) {
    const std::string_view frequency_text = r.value("Frequency");
    std::uint64_t receive_hz = 0;
    const bool frequency_read = parse_frequency(frequency_text, receive_hz);
    if (frequency_read && receive_hz == 0) return;  // an unused row, as CHIRP skips it

    const int number = read_location(r, first_line);
    if (number >= 0) first_line[static_cast<std::size_t>(number)] = r.record.line;
    std::string frequency;
    if (!frequency_read)
        r.fault("Frequency", "Frequency " + quoted(frequency_text) + " Is Not A Number Of MHz");
    else
        frequency = read_frequency(r, receive_hz);
    std::string offset;
    char sign = ' ';
    std::uint64_t offset_hz = 0;
    if (!frequency.empty() && read_shift(r, receive_hz, sign, offset_hz))
        offset = read_offset(r, frequency, sign, offset_hz);
    int ctcss_select = 1, tone_select = 1;
    read_tone_mode(r, ctcss_select, tone_select);
    bool narrow = false;
    read_mode(r, narrow);
    if (r.bad) return;
    tally_dropped(r, narrow, tally);

    merge_channel(plan.rows[static_cast<std::size_t>(number)].data(), number, frequency.c_str(),
                  suffix_select(frequency.c_str()), offset.c_str(), suffix_select(offset.c_str()),
                  ctcss_select, tone_select);
}

}  // namespace

std::string chirp_csv(const channel_plan& plan) {
    std::string text;
    for (std::size_t i = 0; i < export_columns.size(); ++i) {
        if (i > 0) text += ',';
        text += export_columns[i];
    }
    text += "\r\n";
    for (const channel_row& row : plan.rows)
        if (holds_channel(row)) text += export_line(row);
    return text;
}

std::vector<std::string> csv_losses(const channel_plan& plan) {
    std::vector<std::string> losses;
    const channel_plan fresh = blank_plan();
    if (plan.lcd_display != fresh.lcd_display || plan.write_protect != fresh.write_protect)
        losses.push_back(std::string("LCD Display: ") +
                         (plan.lcd_display == 1 ? "Channel" : "Frequency") + ", Protect: " +
                         (plan.write_protect == 1 ? "Yes" : "No") +
                         " not kept (a CSV file holds no LCD display or protect option)");
    std::string unsigned_offsets;
    for (const channel_row& row : plan.rows)
        if (holds_channel(row) && row[22] == ' ' && std::string_view(row.data() + 23, 7) != "00.0000")
            unsigned_offsets += (unsigned_offsets.empty() ? "" : ", ") + std::string(row.data() + 2, 3);
    if (!unsigned_offsets.empty())
        losses.push_back("offset without a sign written as Duplex \"\", which reads back as no "
                         "offset, on channel " + unsigned_offsets);
    return losses;
}

bool is_chirp_csv(std::string_view text) {
    csv_reader in{text};
    skip_preamble(in);
    return text.substr(in.pos, header_start.size()) == header_start;
}

plan_reading read_chirp_csv(std::string_view text, channel_plan& plan) {
    plan_reading reading;
    fault_list& faults = reading.faults;
    csv_reader in{text};
    skip_preamble(in);
    csv_record header;
    bool unclosed = false;
    if (in.at_end() || !in.record(header, unclosed)) {
        faults.add({in.line, "", "No Header Line"});
        return reading;
    }
    column_map columns;
    for (const std::string& name : header.fields) columns.names.emplace_back(trimmed(name));
    for (std::string_view required : {"Location", "Frequency"})
        if (!columns.has(required))
            faults.add({header.line, "", "No " + std::string(required) + " Column"});
    if (!faults.empty()) return reading;

    std::array<int, channel_count> first_line{};  // where each location was first seen
    dropped_tally tally;
    csv_record record;
    while (!in.at_end()) {
        if (!in.record(record, unclosed)) {
            faults.add({record.line, "", "Quotation Mark Never Closed"});
            break;
        }
        if (record.fields.size() == 1 && trimmed(record.fields[0]).empty()) continue;
        if (record.fields.size() < columns.names.size()) {
            faults.add({record.line, "",
                        "Row Has " + std::to_string(record.fields.size()) + " Of The " +
                            std::to_string(columns.names.size()) + " Fields"});
            continue;
        }
        row_reader r{columns, record, faults};
        read_row(r, plan, first_line, tally);
    }
    if (faults.empty()) reading.notices = tally.notices();
    return reading;
}

}  // namespace axt
