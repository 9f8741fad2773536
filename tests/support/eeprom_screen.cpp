/*
 * Drives the terminal and kit inside the test process from a key script and reads back the screens
 * it dumps. The dump file only gets read past dump_seen, an offset that take_new_dumps and
 * new_screens_text share, so a screen handed out by one is not seen by the other.
 */
#include "tests/support/eeprom_screen.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/kit/kit.h"
#include "platform/term/term.h"

namespace testing_support {

namespace {
std::string dump_path;
std::size_t dump_seen = 0;
}  // namespace

void start_inprocess_screen() {
    // A path already set marks the screen as started; later calls change nothing.
    if (!dump_path.empty()) return;
    const std::string dir = make_temp_dir();
    const std::string keys = dir + "/keys";
    dump_path = dir + "/dump";
    std::string script;
    // One line for each key read, so the script covers 20000 reads in a process.
    for (int i = 0; i < 20000; ++i) script += "{dump} Enter\n";
    write_file(keys, script);
    setenv("AXT_KEYS", keys.c_str(), 1);
    setenv("AXT_DUMP", dump_path.c_str(), 1);
    // Backups, the configuration and the log of the commands run here stay in the test's
    // folder.
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    term_open();
    init_pcua(2);
}

std::vector<screen_dump> take_new_dumps() {
    std::string all = file_exists(dump_path) ? read_file(dump_path) : std::string();
    std::string fresh = all.size() > dump_seen ? all.substr(dump_seen) : std::string();
    dump_seen = all.size();
    return parse_dumps(fresh);
}

std::string new_screens_text() {
    std::string text;
    for (const auto& d : take_new_dumps()) text += d.all();
    return text;
}

}  // namespace testing_support
