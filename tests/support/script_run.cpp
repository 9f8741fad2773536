/*
 * Runs a program as a child process with a scripted set of keys and gathers what it leaves behind.
 * run_program prepares the folder, the environment and the output paths, hands them to
 * run_process, then reads the output files back and has parse_dumps turn the dump file into
 * screens. The screens hold code points, one per cell, so decode_utf8 is applied on the way in and
 * utf8 on the way out to the tests. The smaller helpers find the build and source folders, handle
 * whole files and look for attached USB adapters.
 */
#include "tests/support/script_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/process.h"

namespace testing_support {

// Each code point takes one to four bytes by its size: U+2502 falls below 0x10000 and becomes E2
// 94 82.
std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string decode_utf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow. E2 94 82 starts with 2, then gives 0x94 and
        // at last 0x2502. The input is taken to be well formed.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The size check keeps a sequence cut off at the end from being read past the string.
        for (int k = 1; k <= extra && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += 1 + extra;
    }
    return out;
}

std::string screen_dump::row(int r) const { return utf8(text.at(r)); }

std::string screen_dump::at(int r, int c, int len) const {
    // Columns are counted before the conversion to UTF-8, so a line-drawing character is one cell
    // and not three bytes. A start beyond the row's end throws, while a length beyond it is cut.
    return utf8(text.at(r).substr(c, len));
}

bool screen_dump::contains(const std::string& s) const {
    for (const auto& r : text)
        if (utf8(r).find(s) != std::string::npos) return true;
    return false;
}

std::string screen_dump::all() const {
    std::string out;
    for (int r = 0; r < 25; ++r) out += row(r) + "\n";
    return out;
}

// A dump is a header line, 25 lines of text and 25 lines of attributes with two hex digits per
// cell. A damaged dump throws, so a test cannot go on with half a screen.
std::vector<screen_dump> parse_dumps(const std::string& all) {
    std::vector<screen_dump> dumps;
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) {
        // Lines between dumps are passed over until the next header.
        if (line.rfind("screen ", 0) != 0) continue;
        screen_dump d;
        if (std::sscanf(line.c_str(), "screen %d cursor %d,%d shape %d,%d", &d.number,
                        &d.cursor_row, &d.cursor_col, &d.shape_start, &d.shape_end) != 5)
            throw std::runtime_error("bad dump header: " + line);
        for (int r = 0; r < 25; ++r) {
            if (!std::getline(in, line)) throw std::runtime_error("short dump");
            d.text[r] = decode_utf8(line);
        }
        for (int r = 0; r < 25; ++r) {
            if (!std::getline(in, line) || line.size() < 160)
                throw std::runtime_error("short attribute row");
            // Column 3 is read from characters 6 and 7, and "1F" there gives 31.
            for (int c = 0; c < 80; ++c)
                d.attr[r][c] = static_cast<std::uint8_t>(std::stoi(line.substr(c * 2, 2), nullptr, 16));
        }
        dumps.push_back(std::move(d));
    }
    return dumps;
}

// The reference points into this result's dumps, so the run_result must outlive its use.
const screen_dump& run_result::last() const {
    if (dumps.empty()) throw std::runtime_error("the run left no screen dump");
    return dumps.back();
}

std::string bin_dir() {
    const char* b = std::getenv("AXT_BIN");
    return b ? b : "build/bin";
}

std::string src_dir() {
    const char* s = std::getenv("AXT_SRC");
    return s ? s : ".";
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> attached_ch341_paths() {
    std::vector<std::string> paths;
    std::error_code ec;
    // With the error code, a system without this folder gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/bus/usb/devices", ec)) {
        const std::string dir = entry.path().string();
        // An entry without the named file yields an empty line and so matches no adapter.
        const auto first_line = [&](const char* name) {
            std::ifstream in(dir + "/" + name);
            std::string line;
            std::getline(in, line);
            return line;
        };
        if (first_line("idVendor") == "1a86" && first_line("idProduct") == "5512")
            paths.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order; sorting gives the same answer each time.
    std::sort(paths.begin(), paths.end());
    return paths;
}

run_result run_program(const run_options& o) {
    run_result r;
    // A folder made here stays until the test program ends, so the test can still look at the
    // files in it after the run.
    r.cwd = o.cwd.empty() ? make_temp_dir() : o.cwd;
    process_spec spec;
    spec.program = o.program.find('/') == std::string::npos ? bin_dir() + "/" + o.program
                                                            : o.program;
    // The child changes folder before exec, so a relative path is made absolute here.
    if (spec.program[0] != '/') spec.program = std::filesystem::absolute(spec.program).string();
    spec.args = o.args;
    spec.cwd = r.cwd;
    spec.stdout_path = r.cwd + "/.stdout";
    spec.stderr_path = r.cwd + "/.stderr";
    spec.timeout_seconds = o.timeout_seconds;

    // A key script of the caller's own, never one this test program was started with.
    std::map<std::string, std::string> set;
    std::vector<std::string> removed = o.unset_env;
    removed.insert(removed.end(), {"AXT_KEYS", "AXT_DUMP"});
    const std::string dump_path = r.cwd + "/.dump";
    // A caller may use the same folder for several runs, and screens left from an earlier one
    // would otherwise be taken for this run's.
    std::remove(dump_path.c_str());
    if (!o.keys.empty()) {
        write_file(r.cwd + "/.keys", o.keys);
        set["AXT_KEYS"] = r.cwd + "/.keys";
        set["AXT_DUMP"] = dump_path;
    }
    // Backups, the configuration and the log stay in the run's folder unless the test names
    // others.
    set["XDG_DATA_HOME"] = r.cwd + "/.xdg/data";
    set["XDG_CONFIG_HOME"] = r.cwd + "/.xdg/config";
    set["XDG_STATE_HOME"] = r.cwd + "/.xdg/state";
    // Applied last, so the test's own values win over the defaults above.
    for (const auto& [name, value] : o.env) set[name] = value;
    spec.env = environment_with(set, removed);

    const process_end end = run_process(spec);
    r.status = end.status;
    r.timed_out = end.timed_out;
    r.out = read_file(spec.stdout_path);
    r.err = read_file(spec.stderr_path);
    // A run that wrote no dump file just has no dumps; last() then throws when a test asks for a
    // screen.
    if (file_exists(dump_path)) r.dumps = parse_dumps(read_file(dump_path));
    return r;
}

}  // namespace testing_support
