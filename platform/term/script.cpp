// The scripted back end: keys from a key script (AXT_KEYS), screens appended to AXT_DUMP.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/escape.h"
#include "platform/os/files.h"
#include "platform/term/keys.h"
#include "platform/term/term_inner.h"

namespace {

// Turns a key script into a list of tokens once and then plays it back, one token at a time, in
// place of a keyboard. script_open reads and parses the file into the single state object script.
// script_getkey and script_key_ready both advance its index next, so a token taken by one is gone
// for the other. Dump tokens met on the way append a picture of screen_buffer and term_cursor to
// the dump file. script_open has to run first, since with no tokens the first key read ends the
// program.
struct script_state {
    std::string keys_path;
    std::vector<script_token> tokens;
    std::size_t next = 0;
    std::string dump_path;
    int dumps_written = 0;
    bool dump_failed = false;
    mouse_event mouse;  // of the last mouse token read
};
script_state script;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Takes 0x or 0X and one to four hex digits, a length that keeps the value within 16 bits; 0x1C0D
// gives the word 1C0D.
std::optional<std::uint16_t> hex_key_word(std::string_view t) {
    if (t.size() < 3 || t.size() > 6 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X'))
        return std::nullopt;
    unsigned value = 0;
    for (char c : t.substr(2)) {
        if (!is_hex_digit(c)) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
}

// The first form that matches wins, named keys before the rest. A single character without a name
// counts only when it is a letter or digit; others can be written as quoted text, which
// parse_key_script handles itself.
std::optional<std::uint16_t> token_key_word(std::string_view t) {
    if (auto named = named_key_word(t)) return named;
    if (t.size() == 3 && t[1] == '-' && t[0] == 'A') return alt_key_word(static_cast<unsigned char>(t[2]));
    if (t.size() == 3 && t[1] == '-' && t[0] == 'C') return ctrl_key_word(static_cast<unsigned char>(t[2]));
    if (auto hex = hex_key_word(t)) return hex;
    if (t.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(t[0]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return us_key_word(c);
    }
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, mouse_kind>, 4> mouse_names = {{
    {"Click", mouse_kind::press},
    {"DoubleClick", mouse_kind::double_click},
    {"WheelUp", mouse_kind::wheel_up},
    {"WheelDown", mouse_kind::wheel_down},
}};

// One to three digits and nothing else, no sign or space, so the value lies in 0..999 and cannot
// overflow; parse_key_script checks the screen limits later.
std::optional<int> small_number(std::string_view t) {
    if (t.empty() || t.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// NAME(ROW,COL), row first, cells counted from 0; nullopt when the token is none.
std::optional<mouse_event> mouse_token(std::string_view t) {
    const auto open = t.find('(');
    // back() is reached only once a '(' was found, so t is not empty. A ')' at the end then lies
    // after that '(', which keeps the length below from wrapping: Click(3,10) has size 11 and open
    // 5, leaving the 4 characters 3,10.
    if (open == std::string_view::npos || t.back() != ')') return std::nullopt;
    const std::string_view name = t.substr(0, open);
    const std::string_view cell = t.substr(open + 1, t.size() - open - 2);
    const auto comma = cell.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto row = small_number(cell.substr(0, comma));
    const auto col = small_number(cell.substr(comma + 1));
    if (!row || !col) return std::nullopt;
    for (const auto& [n, kind] : mouse_names)
        if (n == name) return mouse_event{kind, *row, *col};
    return std::nullopt;
}

std::string quoted(std::string_view t) {
    std::string q = "\"";
    for (char c : t) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            q += hex;
        } else {
            q += c;
        }
    }
    return q + "\"";
}

std::string line_error(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// A script is a few lines of keys; anything far larger (or a device that never ends) is no
// script, and reading it whole would only exhaust memory.
constexpr off_t max_key_script = 16 << 20;

// The whole of the script file into text; empty, else what kept it from being read.
std::string read_key_script(const char* path, std::string& text) {
    struct stat st {};
    const unique_fd file = open_regular_file(path, O_RDONLY, st);
    if (!file.valid()) return st.st_mode != 0 ? "not a regular file" : std::strerror(errno);
    if (st.st_size > max_key_script) return "larger than 16 MiB";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    // Cleared so that a failed read with errno still 0 can be told from a system error and is
    // reported as an early end.
    errno = 0;
    if (!read_fully(file.get(), bytes)) return errno != 0 ? std::strerror(errno) : "it ended early";
    text.assign(bytes.begin(), bytes.end());
    return "";
}

}  // namespace

// Walks the text once with i; each turn of the loop consumes a blank, a comment or one token.
// Parsing stops at the first error, and the result then holds the error and no tokens, never a
// partial list.
parsed_script parse_key_script(std::string_view text) {
    parsed_script result;
    int line = 1;
    std::size_t i = 0;
    auto fail = [&](const std::string& what) {
        result.tokens.clear();
        result.error = line_error(line, what);
        return result;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            // Handled before is_blank, which would also accept the newline and leave the line
            // count of the error messages behind.
            ++line;
            ++i;
            continue;
        }
        if (is_blank(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        const std::size_t start = i;
        const bool busy = c == '!';
        if (busy) ++i;
        if (i < text.size() && text[i] == '"') {
            // The search stops at a newline too, so quoted text cannot run over a line end and the
            // line count stays right. There is no escape for a quote inside.
            const std::size_t close = text.find_first_of("\"\n", i + 1);
            if (close == std::string_view::npos || text[close] != '"')
                return fail("text without its closing quote: " + quoted(text.substr(start, close - start)));
            for (char t : text.substr(i + 1, close - i - 1)) {
                const unsigned char u = static_cast<unsigned char>(t);
                const auto word = us_key_word(u);
                if (!word || (u < 0x20 && u != '\t'))
                    return fail("no key of the keyboard types " + quoted(std::string(1, t)) +
                                " in " + quoted(text.substr(start, close + 1 - start)));
                // One token per character, each carrying the mark: !"ab" gives two busy keys, and
                // an empty pair of quotes gives none.
                result.tokens.push_back({busy, false, *word});
            }
            i = close + 1;
            continue;
        }
        while (i < text.size() && !is_blank(text[i]) && text[i] != '#') ++i;
        const std::string_view token = text.substr(start, i - start);
        const std::string_view body = busy ? token.substr(1) : token;
        if (body == "{dump}") {
            result.tokens.push_back({busy, true, 0});
            continue;
        }
        if (const auto mouse = mouse_token(body)) {
            if (mouse->row >= screen_rows || mouse->col >= screen_cols)
                return fail("a cell off the 80 x 25 screen: " + quoted(token));
            result.tokens.push_back({busy, false, key_mouse, *mouse});
            continue;
        }
        const auto word = token_key_word(body);
        if (!word) return fail("unknown token " + quoted(token));
        result.tokens.push_back({busy, false, *word});
    }
    return result;
}

std::string format_dump(int number) {
    std::string out;
    out.reserve(25 * 80 * 6 + 80);
    char header[96];
    std::snprintf(header, sizeof header, "screen %d cursor %d,%d shape %d,%d\n", number,
                  term_cursor.row, term_cursor.col, term_cursor.start, term_cursor.end);
    out += header;
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_cols; ++c) out += cp437_to_utf8(screen_buffer[r * screen_cols + c].ch);
        out += '\n';
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_cols; ++c) {
            // The second block keeps the cell order of the first: each attribute is two digits,
            // high half first, so 0x1F is written 1F and a line has 160 of them.
            const std::uint8_t a = screen_buffer[r * screen_cols + c].attr;
            out += hex[a >> 4];
            out += hex[a & 0x0F];
        }
        out += '\n';
    }
    out += '\n';
    return out;
}

void script_open(const char* keys_path) {
    // Opened again after a close, the same script goes on where it stood.
    if (!script.keys_path.empty() && script.keys_path == keys_path) return;
    std::string text;
    if (const std::string fault = read_key_script(keys_path, text); !fault.empty()) {
        std::fprintf(stderr, "%s: cannot read the key script %s: %s\n", program_invocation_short_name,
                     escape_controls(keys_path).c_str(), fault.c_str());
        std::exit(2);
    }
    parsed_script parsed = parse_key_script(text);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: key script %s, %s\n", program_invocation_short_name,
                     escape_controls(keys_path).c_str(), escape_controls(parsed.error).c_str());
        std::exit(2);
    }
    // Reached only after reading and parsing succeeded. The reset puts next back to the first
    // token, restarts the dump numbers at 1 and clears dump_path, which stays empty without
    // AXT_DUMP.
    script = {};
    script.keys_path = keys_path;
    script.tokens = std::move(parsed.tokens);
    if (const char* dump = std::getenv("AXT_DUMP")) script.dump_path = dump;
}

void script_dump() {
    // Counted even when no dump file is set.
    const int number = ++script.dumps_written;
    if (script.dump_path.empty()) return;
    const std::string text = format_dump(number);
    struct file_closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(script.dump_path.c_str(), "ab"));
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
    // Closed by hand because buffered bytes may fail to be written only at this point. release()
    // keeps the deleter from closing twice, and fclose stands before ok so that it runs after a
    // short write too.
    if (f) ok = std::fclose(f.release()) == 0 && ok;
    if (!ok && !script.dump_failed) {
        script.dump_failed = true;
        std::fprintf(stderr, "%s: cannot write the screen dump %s: %s\n",
                     program_invocation_short_name, escape_controls(script.dump_path).c_str(),
                     std::strerror(errno));
    }
}

mouse_event script_mouse_event() { return script.mouse; }

// Takes the next key, running dumps on the way. The busy mark is not looked at, so a '!' key that
// no read has taken yet is delivered here like any other.
std::uint16_t script_getkey() {
    while (script.next < script.tokens.size()) {
        const script_token& t = script.tokens[script.next++];
        if (t.dump) {
            script_dump();
            continue;
        }
        // Stored before the return, so script_mouse_event describes the key_mouse just handed out;
        // other keys leave the last event as it was.
        if (t.key == key_mouse) script.mouse = t.mouse;
        return t.key;
    }
    // The program waits for a key the script does not hold: show where it stands and stop.
    script_dump();
    term_close();
    std::exit(3);
}

// A poll acts only on marked tokens; an unmarked one at the head gives false until script_getkey
// takes it. With !{dump} !a b, the first poll dumps and returns false, the second returns true,
// and once a is read, polls return false while b waits.
bool script_key_ready() {
    auto busy_dump_next = [] {
        return script.next < script.tokens.size() && script.tokens[script.next].dump &&
               script.tokens[script.next].busy;
    };
    auto busy_wheel_next = [] {
        if (script.next >= script.tokens.size()) return false;
        const script_token& t = script.tokens[script.next];
        return t.busy && t.key == key_mouse && t.mouse.turns_wheel();
    };
    // One poll does one thing: shows the screen of a !{dump}, takes a ! wheel turn (which is
    // no key), or reports a ! key.
    if (busy_dump_next()) {
        ++script.next;
        script_dump();
        return false;
    }
    if (busy_wheel_next()) {
        // Skipped without storing the event, so script_mouse_event keeps the last one that was
        // read as a key.
        ++script.next;
        return false;
    }
    return script.next < script.tokens.size() && !script.tokens[script.next].dump &&
           script.tokens[script.next].busy;
}
