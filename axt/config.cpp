// AXT.CFG and the per-user folders.
#include "axt/config.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "axt/axt.h"
#include "axt/main.h"
#include "platform/os/files.h"
#include "platform/pc/pc.h"

namespace axt {

namespace {

constexpr const char* config_name = "AXT.CFG";
constexpr std::string_view program_folder_name = "axt";
constexpr const char* config_variable = "XDG_CONFIG_HOME";
constexpr const char* config_fallback = ".config";
constexpr std::string_view config_prefix = "Default Printer Port: LPT";

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/";
}

// The port a configuration file names: 1..3, or 0 when it cannot be read or names none.
int port_in(const std::string& path) {
    dos_text_reader config;
    // AXT.CFG is the DOS name of the file, found as DOS finds it by both programs.
    if (!config.open(dos_look_up(path))) return 0;
    char line[80] = {};
    int found = 0;
    if (config.gets(line, sizeof line) &&
        std::string_view(line).substr(0, config_prefix.size()) == config_prefix) {
        const char digit = line[config_prefix.size()];
        found = digit == '2' ? 2 : digit == '3' ? 3 : 1;
    }
    config.close();
    return found;
}

// axt/ and the folder below it that is asked for.
std::string program_folder_below(std::string_view below) {
    std::string path(program_folder_name);
    if (!below.empty()) path += "/" + std::string(below);
    return path;
}

// A program installed under /usr (by the package or an install to /usr/local) keeps its
// folder as installed: no file is written beside it, even by root, who could.
bool is_system_program_folder(std::string_view folder) { return folder.starts_with("/usr/"); }

bool write_config(const std::string& path) {
    dos_text_writer config;
    if (!config.open(path)) return false;
    const int chosen = printer_port == 2 || printer_port == 3 ? printer_port : 1;
    config.write(std::string(config_prefix) + std::to_string(chosen) + "\n");
    return config.commit();
}

}  // namespace

std::string user_folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/') return value;
    return home_folder() + "/" + fallback;
}

std::string program_folder_path(const char* variable, const char* fallback,
                                std::string_view below) {
    return user_folder(variable, fallback) + "/" + program_folder_below(below);
}

std::string make_program_folder(const char* variable, const char* fallback, std::string_view below,
                                std::string& error) {
    return make_own_folder(user_folder(variable, fallback), program_folder_below(below), error);
}

std::string user_config_file() {
    return program_folder_path(config_variable, config_fallback) + "/" + config_name;
}

void load_printer_port() {
    for (const std::string& path : {user_config_file(), std::string(default_dir(config_name))})
        if (const int found = port_in(path); found != 0) {
            printer_port = found;
            return;
        }
}

void save_printer_port() {
    const bool beside_program =
        !is_system_program_folder(default_dir("")) && write_config(default_dir(config_name));
    const std::string user = user_config_file();
    if (beside_program && !dos_exists(user)) return;
    std::string error;  // a folder that is refused is passed over as a file is
    if (!make_program_folder(config_variable, config_fallback, {}, error).empty()) write_config(user);
}

}  // namespace axt
