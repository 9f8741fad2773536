// axt-cli's radio commands: info, read, write, verify, backup and restore.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "axt/backup.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/fingerprint.h"
#include "axt/image.h"
#include "cli/bands.h"
#include "cli/commands.h"
#include "cli/files.h"
#include "cli/output.h"
#include "cli/radio.h"
#include "cli/radio_log.h"
#include "platform/kit/kit.h"
#include "platform/os/escape.h"

namespace cli {

namespace {

// The backup of the radio's whole memory (read into `memory`) before anything goes into it;
// 0 with its full path, or the status after the messages.
int backup_before_write(axt::radio_memory& memory, std::string& path) {
    const axt::radio_backup backup = axt::take_backup(memory);
    path = backup.path;
    if (!path.empty()) return exit_ok;
    return backup_failed(backup.reason, memory.whole() ? exit_file : memory_status(memory));
}

// An image for a radio of another size would put its records where the radio keeps others.
bool image_fits_radio(const std::string& name, std::size_t image, std::size_t radio) {
    if (image == radio) return true;
    file_message(name, "an image of " + std::to_string(image) + " bytes, the radio holds " +
                           std::to_string(radio) + "; radio not written");
    return false;
}

// The channels an image would put into the radio, held to the allowed bands as a table is.
// An image whose channels cannot be decoded cannot be shown to be inside them, so it is
// refused as one outside them would be.
int image_inside_bands(const arguments& args, const axt::radio_image& image, bool& forced) {
    forced = false;
    axt::band_set bands;
    if (const int status = command_bands(args, bands); status != exit_ok) return status;
    if (!bands.present) return exit_ok;
    const std::string& name = args.files[0];
    axt::channel_plan plan;
    std::string error = axt::image_fault(image);
    if (error.empty() && axt::decode_image(image, plan, error))
        return rows_inside_bands(args, bands, name, plan.rows, forced);
    return refused_unless_forced(
        args, escape_controls(name) + ": " + error + ": its channels cannot be held to the allowed bands",
        forced);
}

}  // namespace

int command_info(const arguments&) {
    if (const int status = find_radio(); status != 0) return status;
    axt::options_from_info_block(axt::info_block, axt::lcd_display, axt::write_protect);
    std::string hex;
    for (const std::uint8_t b : axt::info_block) {
        char two[4];
        std::snprintf(two, sizeof two, "%s%02X", hex.empty() ? "" : " ", b);
        hex += two;
    }
    print(capacity_line() + "\n" + axt::option_lines() + "Information Block: " + hex + "\n");
    return exit_ok;
}

namespace {

// A record can hold what no channel file may (a frequency and offset that transmit off every
// step): the radio's table is then said and nothing is written, never made into a file that
// cannot be read back. Its memory is still kept whole by backup.
bool table_fits_channel_file() {
    const std::vector<std::string> faults = axt::channel_table_faults(axt::channel_list);
    for (const std::string& fault : faults) radio_message(fault);
    if (!faults.empty()) radio_message("no channel file written; backup keeps the memory as it is");
    return faults.empty();
}

}  // namespace

int command_read(const arguments& args) {
    if (const int status = read_radio_table(); status != exit_ok) return status;
    if (!table_fits_channel_file()) return exit_file;
    return save_output(args.value("-o"), axt::channel_file_text(), axt::file_form::text)
               ? exit_ok
               : exit_file;
}

namespace {

// The table of the command's file, loaded for the log and held exactly by the records: 0, or
// the status after the message.
int table_of_file(const std::string& file, radio_log& log) {
    log.plan_is(file);
    if (!load_table(file)) return exit_file;
    log.table_loaded();
    return table_held_exactly(file) ? exit_ok : exit_capacity;
}

// The radio found and the table within its capacity: 0, or the status after the message.
int radio_for_table(const std::string& file) {
    if (const int status = find_radio(); status != 0) return status;
    return table_fits_radio(file) ? exit_ok : exit_capacity;
}

int write_table(const arguments& args, radio_log& log) {
    const std::string& file = args.files[0];
    if (const int status = table_of_file(file, log); status != exit_ok) return status;
    if (const int status = table_inside_bands(args, file, axt::channel_list, log.forced);
        status != exit_ok)
        return status;
    if (const int status = radio_for_table(file); status != exit_ok) return status;
    const bool backed_up = !args.has("--no-backup");
    axt::radio_memory memory;
    radio_changes changes{"write", args, {}, false, 0, axt::max_channel};
    if (backed_up)
        if (const int status = backup_before_write(memory, changes.backup); status != exit_ok)
            return status;
    log.entry.backup = changes.backup;
    if (interrupted()) return changes.stopped();

    // The backup has just read every record; without one they are read now.
    const bool changed_only = args.has("--changed-only");
    std::vector<axt::channel_block> records;
    if (changed_only && backed_up) records = records_in(memory);
    if (changed_only && !backed_up)
        if (const int status = read_records(records); status != 0)
            return status == exit_interrupted ? changes.stopped() : status;
    const axt::radio_image radio = radio_as_read(records);
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != 0) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    const auto differs = [&differ](int i) {
        return std::binary_search(differ.channels.begin(), differ.channels.end(), i);
    };
    const bool info_differs = differ.lcd_display || differ.write_protect;
    const int status = put_image(written, changes, [&](int i) {
        if (i < 0) return !changed_only || info_differs;
        return !changed_only || differs(i);
    });
    log.entry.channels = changes.stored;
    return changes.ended(status);
}

// The radio's bytes against those a Write of the table would leave there.
int verify_table(const arguments& args, radio_log& log) {
    const std::string& file = args.files[0];
    if (const int status = table_of_file(file, log); status != exit_ok) return status;
    if (const int status = radio_for_table(file); status != exit_ok) return status;
    std::vector<axt::channel_block> records;
    if (const int status = read_records(records); status != 0) return status;
    const axt::radio_image radio = radio_as_read(records);
    axt::radio_image written;
    if (const int status = written_over(radio, written); status != 0) return status;
    const axt::image_differences differ = axt::compare_images(radio, written);
    std::string differences;
    if (differ.lcd_display) differences += "LCD Display\n";
    if (differ.write_protect) differences += "Protect\n";
    for (const int i : differ.channels) {
        char number[8];
        std::snprintf(number, sizeof number, "%3.3d\n", i);
        differences += number;
    }
    print(differences);
    return differences.empty() ? exit_ok : exit_differs;
}

}  // namespace

int command_write(const arguments& args) {
    radio_log log("write", args);
    return log.done(write_table(args, log));
}

int command_verify(const arguments& args) {
    radio_log log("verify", args);
    return log.done(verify_table(args, log));
}

int command_backup(const arguments& args) {
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != 0) return status;
    if (interrupted()) return exit_interrupted;
    const std::string& out = args.value("-o");
    return save_output(out, axt::image_file_bytes(out, memory.bytes), axt::file_form::bytes)
               ? exit_ok
               : exit_file;
}

namespace {

// The plan an image holds, as a Read of a radio holding it would find it; empty when it holds
// none a Read would take.
std::string image_fingerprint(const std::vector<std::uint8_t>& image) {
    axt::channel_plan plan = axt::blank_plan();
    std::string error;
    if (!axt::image_fault(image).empty() || !axt::decode_image(image, plan, error)) return {};
    return axt::plan_fingerprint(plan);
}

int restore_image(const arguments& args, radio_log& log) {
    std::vector<std::uint8_t> image;
    std::string error;
    log.plan_is(args.files[0]);
    if (!axt::read_image_file(args.files[0], image, error)) {
        message(error + case_twin_note(args.files[0]));
        return exit_file;
    }
    log.entry.fingerprint = image_fingerprint(image);
    if (const int status = image_inside_bands(args, image, log.forced); status != exit_ok)
        return status;
    axt::radio_memory memory;
    if (const int status = read_memory(memory); status != 0) return status;
    if (!image_fits_radio(args.files[0], image.size(), memory.bytes.size())) return exit_capacity;
    radio_changes changes{"restore", args, {}, false, 0, 0};
    if (!args.has("--no-backup")) {
        std::string error;
        changes.backup = axt::save_backup(memory.bytes, error);
        if (changes.backup.empty()) return backup_failed(error, exit_file);
        log.entry.backup = changes.backup;
    }
    // Each channel's record is one 8-byte piece; only the pieces that differ travel, with the
    // fast transfers in the 16-byte pages that hold them.
    constexpr std::size_t piece = 8;
    const auto differs = [&](std::size_t at) {
        return !std::equal(image.begin() + static_cast<std::ptrdiff_t>(at),
                           image.begin() + static_cast<std::ptrdiff_t>(at + piece),
                           memory.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    const auto changed_channels_below = [&](std::size_t end) {
        int count = 0;
        for (std::size_t at = 0; at < end; at += piece)
            count += differs(at) && axt::channel_at_address(at) >= 0;
        return count;
    };
    changes.channels = changed_channels_below(image.size());
    if (interrupted()) return changes.stopped();
    if (axt::fast_transfers) {
        std::vector<std::uint16_t> pages;
        for (std::size_t at = 0; at < image.size(); at += axt::page_bytes)
            if (differs(at) || differs(at + piece)) pages.push_back(static_cast<std::uint16_t>(at));
        const int status = write_fast(image, pages, changes, changed_channels_below, false);
        log.entry.channels = changes.written;
        return changes.ended(status);
    }
    for (std::size_t at = 0; at < image.size(); at += piece) {
        if (interrupted()) return changes.stopped();
        if (!differs(at)) continue;
        changes.changed = true;
        for (std::size_t i = at; i < at + piece; ++i) {
            if (image[i] == memory.bytes[i]) continue;
            const auto a = static_cast<std::uint16_t>(i);
            if (!axt::with_one_retry(axt::block_write, &image[i], a, 1)) {
                axt::show_write_failed(i);
                return changes.ended(exit_transfer);
            }
        }
        if (axt::channel_at_address(at) >= 0) ++changes.written;
        log.entry.channels = changes.written;
    }
    return exit_ok;
}

}  // namespace

int command_restore(const arguments& args) {
    radio_log log("restore", args);
    return log.done(restore_image(args, log));
}

}  // namespace cli
