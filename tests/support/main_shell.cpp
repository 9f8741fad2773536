/*
 * Starts the real axt in a private copy of its program folder and supplies small data for the
 * shell tests. run_axt fills in a program folder when none is given, sets defaults that keep
 * printer ports away, and hands the run to run_program.
 */
#include "tests/support/main_shell.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/radio_files.h"

namespace main_shell {

namespace fs = std::filesystem;

std::string private_program_dir(const std::string& under) {
    const fs::path dir = fs::path(under.empty() ? testing_support::make_temp_dir() : under) / "bin";
    fs::create_directories(dir);
    for (const char* name : {"axt", "calibra", "ORLUNEKT.HLP", "HYPE"}) {
        const fs::path from = fs::path(testing_support::bin_dir()) / name;
        // Absent files are skipped here; only axt itself is required, by the check further down.
        if (!fs::exists(from)) continue;
        std::error_code linked;
        // A hard link saves copying but cannot cross file systems, so a failure falls back to a
        // copy.
        fs::create_hard_link(from, dir / name, linked);
        if (linked) fs::copy_file(from, dir / name);
    }
    if (!fs::exists(dir / "axt")) throw std::runtime_error("no axt in " + testing_support::bin_dir());
    return dir.string() + "/";
}

testing_support::run_result run_axt(axt_run run) {
    testing_support::run_options o;
    if (run.program_dir.empty()) run.program_dir = private_program_dir();
    o.program = run.program_dir + "axt";
    o.args = run.args;
    o.keys = run.keys;
    o.cwd = run.cwd;
    o.timeout_seconds = 60;
    o.env = {{"AXT_LPT1", "none"}, {"AXT_LPT2", "none"}, {"AXT_LPT3", "none"},
             {"AXT_TEST_CLOCK", "1"}};
    // Applied after the defaults, so a test can replace one, such as binding AXT_LPT1 to a
    // simulated radio.
    for (const auto& [k, v] : run.env) o.env[k] = v;
    return testing_support::run_program(o);
}

std::string club_folder() {
    const std::string dir = testing_support::make_temp_dir();
    using testing_support::channel_row_text;
    testing_support::write_file(
        dir + "/club.txt",
        testing_support::channel_file(
            true, true,
            {channel_row_text(0, "145.5000", " 00.0000", "None", "None "),
             channel_row_text(1, "145.6250", "-00.6000", "Tone", " 88.5"),
             channel_row_text(5, "145.1250", "-00.6000", "Tone", " 88.5")}));
    return dir;
}

// Bits 4 to 6 and bits 0 to 2 change places, while bits 3 and 7 are dropped: 0x1F becomes 0x71.
std::uint8_t exchanged(std::uint8_t c) {
    return static_cast<std::uint8_t>(((c & 0x70) >> 4) | ((c & 0x07) << 4));
}

}  // namespace main_shell
