// Running the real programs in the scripted terminal mode and reading their screen dumps.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

// One screen as the scripted back end dumps it.
struct screen_dump {
    int number = 0;
    int cursor_row = 0, cursor_col = 0;
    int shape_start = 0, shape_end = 0;
    std::array<std::u32string, 25> text;          // 80 code points per row
    std::array<std::array<std::uint8_t, 80>, 25> attr{};

    std::string row(int r) const;                   // UTF-8 text of row r
    std::string at(int r, int c, int len) const;    // UTF-8 text of len cells
    std::uint8_t attr_at(int r, int c) const { return attr.at(r).at(c); }
    bool contains(const std::string& utf8) const;   // anywhere on one row
    std::string all() const;                        // the 25 rows joined by '\n'
};

struct run_options {
    std::string program = "axt";  // a name in AXT_BIN, or a path
    std::vector<std::string> args;
    std::string keys;             // the key script; empty: no AXT_KEYS
    std::map<std::string, std::string> env;  // added to (or replacing) the environment
    std::vector<std::string> unset_env;
    std::string cwd;              // empty: a new temporary folder
    int timeout_seconds = 120;
};

struct run_result {
    int status = -1;        // exit status, or 128 + signal
    bool timed_out = false;
    std::string out, err;
    std::string cwd;        // the folder it ran in
    std::vector<screen_dump> dumps;
    const screen_dump& last() const;  // fails the test when there is none
};

run_result run_program(const run_options& options);

std::string bin_dir();  // the program directory (AXT_BIN)
std::string src_dir();  // the source tree (AXT_SRC)
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The USB paths ("1-1") of the CH341A adapters in I2C mode (1a86:5512) attached, as sysfs
// lists them, in order.
std::vector<std::string> attached_ch341_paths();
inline bool a_ch341_is_attached() { return !attached_ch341_paths().empty(); }
std::vector<screen_dump> parse_dumps(const std::string& text);
std::string utf8(const std::u32string& s);
std::u32string decode_utf8(const std::string& s);

}  // namespace testing_support
