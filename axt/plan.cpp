// Channel plans apart from the program's table, and what kind of file holds one.
#include "axt/plan.h"

#include <algorithm>

#include "axt/channel.h"
#include "axt/chirp.h"
#include "axt/file.h"
#include "axt/image.h"

namespace axt {

// Moves a channel table and its two options between the program's globals and separate
// channel_plan values, and fills such a value from a file's bytes. kind_of_plan picks the kind,
// and import_plan reads into a scratch plan that it hands over only when no fault was recorded.
// install_plan is the step that overwrites the globals. The remaining helpers word the findings
// and compare names.
channel_plan blank_plan() {
    channel_plan plan;
    for (int n = 0; n < channel_count; ++n)
        format_blank_row(plan.rows[static_cast<std::size_t>(n)].data(), n);
    return plan;
}

channel_plan current_plan() {
    channel_plan plan;
    plan.rows = channel_list;
    plan.lcd_display = lcd_display;
    plan.write_protect = write_protect;
    return plan;
}

void install_plan(const channel_plan& plan) {
    channel_list = plan.rows;
    lcd_display = plan.lcd_display;
    write_protect = plan.write_protect;
}

std::string fault_text(const plan_fault& fault) {
    if (fault.line <= 0) return fault.message;
    std::string text = "Line " + std::to_string(fault.line);
    if (!fault.column.empty()) text += ", " + fault.column;
    return text + ": " + fault.message;
}

void fault_list::add(plan_fault fault) {
    // Counted before the limit is checked: an eleventh fault makes total 11 while first stays at
    // 10, and refused() goes by total.
    ++total;
    if (keeps_more()) first.push_back(std::move(fault));
}

std::string notice_text(const plan_notice& notice) {
    return notice.what + " on " + std::to_string(notice.lines) +
           (notice.lines == 1 ? " line (" : " lines (") + notice.reason + ")";
}

plan_kind kind_of_plan(std::string_view name, std::string_view bytes) {
    // The name is tested first, so an image name decides the kind whatever the bytes hold.
    if (is_image_name(name)) return plan_kind::radio_image;
    if (is_chirp_csv(bytes)) return plan_kind::chirp_csv;
    return plan_kind::channel_file;
}

// Every kind but radio_image goes to the CSV reader, channel_file included, so the caller must
// sort that one out beforehand.
plan_reading import_plan(plan_kind kind, std::string_view name, std::string_view bytes,
                         channel_plan& plan) {
    plan_reading reading;
    if (kind == plan_kind::radio_image) {
        radio_image image;
        std::string error;
        channel_plan read;
        if (!image_from_file_bytes(std::string(name), bytes, image, error) ||
            !decode_image(image, read, error)) {
            reading.faults.add({0, "", error});
            return reading;
        }
        // A record can hold what no channel file may: such a channel would go into a file
        // that cannot be read back.
        for (const std::string& fault : channel_table_faults(read.rows)) reading.faults.add({0, "", fault});
        if (!reading.refused()) plan = read;
        return reading;
    }
    channel_plan read = blank_plan();
    reading = read_chirp_csv(bytes, read);
    if (!reading.refused()) plan.rows = read.rows;
    return reading;
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes must match first, since std::equal takes b's length on faith.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    // Without the size test, a name shorter than the suffix would wrap the unsigned subtraction.
    return name.size() >= suffix.size() &&
           same_ignoring_case(name.substr(name.size() - suffix.size()), suffix);
}

std::string base_name(std::string_view name) {
    const auto slash = name.find_last_of('/');
    // "a/b.csv" gives "b.csv"; a name ending in a slash gives an empty string.
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace axt
