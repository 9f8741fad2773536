#include "tests/support/main_shell.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace main_shell {

namespace fs = std::filesystem;

std::string private_program_dir(const std::string& under) {
    const fs::path dir = fs::path(under.empty() ? testing_support::make_temp_dir() : under) / "bin";
    fs::create_directories(dir);
    for (const char* name : {"axt", "calibra", "ORLUNEKT.HLP", "HYPE"}) {
        const fs::path from = fs::path(testing_support::bin_dir()) / name;
        if (!fs::exists(from)) continue;
        std::error_code linked;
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
    for (const auto& [k, v] : run.env) o.env[k] = v;
    return testing_support::run_program(o);
}

std::string club_folder() {
    const std::string dir = testing_support::make_temp_dir();
    testing_support::write_file(
        dir + "/club.txt",
        "LCD Display: Channel\r\nProtect: Yes\r\n\r\n"
        "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS\r\n"
        "  000   \xB3 145.5000  \xB3  00.0000 \xB3 None  \xB3 None \r\n"
        "  001   \xB3 145.6250  \xB3 -00.6000 \xB3 Tone  \xB3  88.5\r\n"
        "  005   \xB3 145.1250  \xB3 -00.6000 \xB3 Tone  \xB3  88.5\r\n");
    return dir;
}

std::uint8_t exchanged(std::uint8_t c) {
    return static_cast<std::uint8_t>(((c & 0x70) >> 4) | ((c & 0x07) << 4));
}

}  // namespace main_shell
