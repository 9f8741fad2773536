// MAIN: start-up, the main screen, the main loop and the shared option globals.
#include "axt/axt.h"
#include "axt/main.h"
#include "axt/channel.h"
#include "axt/config.h"
#include "axt/file.h"
#include "axt/menu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/keys.h"

namespace axt {

char filename[81] = "UNTITLED";
char filespec[10] = "*.*";
int is_saved = 0;
int printer_port = 1;
int lcd_display = 1;
int write_protect = 1;
int channel_start = 1;
int channel_select = 1;
char program_dir[80];
std::uint32_t delay_time = 1;
dialog_handle channel_handle;
list_handle list_handle_main;

// ---- bus timing calibration ----
namespace {

constexpr std::size_t clock_buffer_size = 256;
constexpr float ratio_multiplier = 20.0f;
constexpr double ratio_divisor = 23.99;
// The largest ratio a report can carry: the reference time over a single tick.
constexpr double largest_ratio = 6910.00;
// What a report without a usable ratio counts as: a machine as fast as the reference.
constexpr double fallback_ratio = 1.00;

// Only a regular file, and never through a link: whatever a link of that name points to is
// no report of ours.
std::FILE* open_report(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (f == nullptr) ::close(fd);
    return f;
}

struct clock_file {
    explicit clock_file(const char* name) : f(open_report(name)) {}
    clock_file(const clock_file&) = delete;
    clock_file& operator=(const clock_file&) = delete;
    ~clock_file() {
        if (f != nullptr) std::fclose(f);
    }
    std::FILE* f;
};

[[noreturn]] void clock_failure(const char* message) {
    std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(1);
}

// As a text-mode read: a carriage return before a line feed is dropped, and a Ctrl-Z ends
// the file.
std::size_t read_text(std::FILE* f, char* buffer, std::size_t size) {
    std::size_t n = 0;
    while (n < size) {
        int c = std::fgetc(f);
        if (c == EOF || c == 0x1A) break;
        if (c == '\r') {
            const int next = std::fgetc(f);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, f);
        }
        buffer[n++] = static_cast<char>(c);
    }
    return n;
}

// Copies the text after the third colon, up to the line feed that ends it, into out (at
// least as large as the bytes read). False when the bytes read hold fewer than three colons
// or no line feed after the third: nothing beyond them is ever looked at.
bool ratio_text(const char* buffer, std::size_t n, char* out) {
    std::size_t pos = 0;
    for (int colon = 0; colon < 3; ++colon) {
        while (pos < n && buffer[pos] != ':') ++pos;
        if (pos == n) return false;
        ++pos;
    }
    if (pos >= n) return false;
    std::size_t len = 0;
    out[len++] = buffer[pos];  // the first character is taken whatever it is
    while (pos + 1 < n && buffer[pos + 1] != '\n') out[len++] = buffer[++pos];
    if (pos + 1 >= n) return false;
    out[len] = '\0';
    return true;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(const char* text, std::size_t at) {
    while (is_decimal_digit(text[at])) ++at;
    return at;
}

// The runtime's string-to-double conversion as the report's reader knows it: leading white
// space skipped, then a sign, digits, a decimal point, digits and an exponent, stopping at the
// first character that cannot continue such a number; no number gives 0. Hexadecimal, "inf"
// and "nan" are later additions to that conversion and read here as no number.
double decimal_value(const char* text) {
    std::size_t start = 0;
    while (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')) ++start;
    std::size_t at = start;
    if (text[at] == '+' || text[at] == '-') ++at;
    const std::size_t whole = at;
    at = skip_digits(text, at);
    bool has_digits = at > whole;
    if (text[at] == '.') {
        const std::size_t fraction = at + 1;
        const std::size_t end = skip_digits(text, fraction);
        if (end > fraction) has_digits = true;
        if (has_digits) at = end;
    }
    if (!has_digits) return 0.0;
    if (text[at] == 'e' || text[at] == 'E') {
        std::size_t exponent = at + 1;
        if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
        const std::size_t end = skip_digits(text, exponent);
        if (end > exponent) at = end;
    }
    const std::string number(text + start, at - start);
    return std::strtod(number.c_str(), nullptr);
}

// Passes per bus wait, rounded up. A count of 0 would make a wait of 2^32 passes, so a ratio
// that gives none counts as the fallback; one beyond any report is held to the largest.
std::uint32_t wait_count(double ratio) {
    const double largest = largest_ratio * ratio_multiplier / ratio_divisor;
    double passes = ratio * ratio_multiplier / ratio_divisor;
    if (!(passes > 0.0)) passes = fallback_ratio * ratio_multiplier / ratio_divisor;
    if (passes > largest) passes = largest;
    auto whole = static_cast<std::uint32_t>(passes);
    if (whole < passes) ++whole;
    return whole;
}

}  // namespace

clock_report calibrate_from_report(const std::string& report) {
    char buffer1[clock_buffer_size];
    char buffer2[clock_buffer_size];
    std::size_t got = 0;
    {
        const clock_file file(report.c_str());
        if (file.f == nullptr) return clock_report::not_open;
        got = read_text(file.f, buffer1, sizeof buffer1);
    }
    if (got == 0) return clock_report::empty;
    const double ratio =
        ratio_text(buffer1, got, buffer2) ? decimal_value(buffer2) : fallback_ratio;
    delay_time = wait_count(ratio);
    return clock_report::read;
}

void clock_call() {
    switch (calibrate_from_report("clock.dat")) {
    case clock_report::not_open: clock_failure("\nFile(clock.dat) not open !");
    case clock_report::empty: clock_failure("\nFile(clock.dat) read error !");
    case clock_report::read: break;
    }
}
// ---- end of bus timing calibration ----

namespace {

// The program directory as the system reports it. program_dir keeps a copy when it fits
// its 80 bytes; the names built from it come from here, so a deep folder never yields a
// truncated (and therefore wrong) path.
std::string program_folder;
std::string default_name;

// The exchanged colours of the highlight: the background takes the foreground's colour and
// the reverse; blink and intensity drop out.
std::uint8_t background_attr() {
    const std::uint8_t c = color_data.menu_highlight_color;
    return static_cast<std::uint8_t>(((c & 0x70) >> 4) | ((c & 0x07) << 4));
}

void set_program_dir(const std::string& folder) {
    program_folder = folder;
    if (folder.size() < sizeof program_dir) {
        std::memcpy(program_dir, folder.c_str(), folder.size() + 1);
    } else {
        program_dir[0] = '\0';
    }
}

// A window drawn once and left on the background: it saves nothing, so removing it keeps
// the drawing.
void paint_box(int y, int x, int height, int width, std::uint8_t border, std::uint8_t fill,
               std::string_view title, int style) {
    window_handle w =
        create_window(y, x, height, width, border, border, fill, title, 1, style, 1, 0);
    remove_window(w);
}

std::string_view channel_row_text(int index) {
    if (index < 0 || index >= channel_count) return {};
    return {channel_list[static_cast<std::size_t>(index)].data(), row_length};
}

constexpr std::uint16_t key_alt_f = alt_key('F'), key_alt_r = alt_key('R'),
                        key_alt_o = alt_key('O'), key_alt_h = alt_key('H'),
                        key_alt_x = alt_key('X');

constexpr std::uint16_t main_keys[12] = {key_f1,    key_enter, key_del,   key_f10,
                                         key_alt_f, key_alt_r, key_alt_o, key_alt_h,
                                         key_f3,    key_f2,    key_alt_x, key_pad_del};

int selected_channel() {
    if (channel_select < 1) return 0;
    if (channel_select > channel_count) return channel_count - 1;
    return channel_select - 1;
}

// Carries out one key of the main loop; true when the operator asked to leave.
bool dispatch_main_key(std::uint16_t key) {
    switch (key) {
        case key_f1: help_system(""); return false;
        case key_f2: save_file(); return false;
        case key_f3: open_file(nullptr); return false;
        case key_f10: return menu_system(0) == 0;
        case key_alt_f: return menu_system(1) == 0;
        case key_alt_r: return menu_system(2) == 0;
        case key_alt_o: return menu_system(3) == 0;
        case key_alt_h: return menu_system(4) == 0;
        case key_enter: edit_channel(selected_channel()); return false;
        case key_del:
        case key_pad_del: blank_channel(selected_channel()); return false;
        case key_alt_x: return true;
        default: return false;
    }
}

}  // namespace

void init_program_dir() { set_program_dir(dos_program_dir()); }

const char* default_dir(const char* name) {
    default_name = program_folder + (name ? name : "");
    return default_name.c_str();
}

int are_you_sure_dialog() {
    if (is_blank_channel_list() || is_saved) return 1;
    if (!confirmation_panel(8, "Channel Table Not Saved.  Are You Sure?")) return 0;
    is_saved = 1;
    return 1;
}

void update_status() {
    const std::uint8_t bold = color_data.menu_bold_color;
    const char* port_name = printer_port == 1   ? "LPT1"
                            : printer_port == 2 ? "LPT2"
                            : printer_port == 3 ? "LPT3"
                                                : "???";
    const char* display = lcd_display == 1   ? "Channel  "
                          : lcd_display == 2 ? "Frequency"
                                             : "???      ";
    const char* protect = write_protect == 1 ? "Yes" : write_protect == 2 ? "No " : "???";
    put_text(6, 70, port_name, bold, bold);
    put_text(7, 69, display, bold, bold);
    put_text(8, 65, protect, bold, bold);
}

void display_menu_bar() {
    const std::uint8_t text = color_data.menu_text_color;
    put_area(0, 0, 1, screen_cols, 3, ' ', text);
    put_text(0, 0, "  |F|ile  |R|adio  |O|ptions  |H|elp", text, color_data.menu_bold_color);
}

namespace {

constexpr std::string_view main_key_line =
    " |F1| Help  |F2| Save  |F3| Open  |Del| Blank Channel  |\x11\xC4\xD9| Edit  "
    "|Alt-X| Exit  |F10| Menu";

}  // namespace

void display_status_line() {
    const std::uint8_t text = color_data.menu_text_color;
    put_area(24, 0, 1, screen_cols, 3, ' ', text);
    put_text(24, 0, main_key_line, text, color_data.menu_bold_color);
}

void heading() {
    const std::uint8_t hi = color_data.menu_highlight_color;
    paint_box(15, 17, 8, 44, hi, hi, "", 2);
    for (auto [y, x] : {std::pair{16, 18}, {16, 59}, {21, 18}, {21, 59}}) put_char(y, x, 9, hi);
    put_text(16, 26, "EEPROM Programmer Software", hi, hi);
    put_text(17, 27, "For EEPROM Writer QLB-5", hi, hi);
    put_text(19, 27, "Version 1.00 (KT 520 series,", hi, hi);
    put_text(20, 27, " , V series ALL Range )", hi, hi);
    put_text(21, 23, "(C) Orlune Radio Communications", hi, hi);
}

void status() {
    load_printer_port();
    const std::uint8_t text = color_data.menu_text_color;
    paint_box(5, 55, 5, 24, color_data.menu_border_color, text, "STATUS", 1);
    put_text(6, 56, "Printer Port: ", text, text);
    put_text(7, 56, "LCD Display: ", text, text);
    put_text(8, 56, "Protect: ", text, text);
    update_status();
}

void run_app(const char* file) {
    channel_handle = create_dialog(1, 1, 12, 50, filename, main_keys, 12);
    put_dialog(channel_handle, 1, 1, channel_list_heading);
    list_handle_main = create_list(channel_handle, 2, 1, 9, 48, channel_row_text, channel_count,
                                   &channel_start, &channel_select, nullptr);
    // A click on the selected row, or a double click on any, edits the channel as Enter does.
    list_handle_main->open_key = key_enter;
    list_handle_main->opens_on_click = true;
    on_key_line(24, main_key_line,
                {key_f1, key_f2, key_f3, key_del, key_enter, key_alt_x, key_f10});
    click_menu_bar_titles();
    if (file) open_file(file);
    bool is_done = false;
    while (!is_done) {
        const std::uint16_t key_pressed = dialog_list(list_handle_main);
        is_done = dispatch_main_key(key_pressed);
        if (is_done && !are_you_sure_dialog()) is_done = false;
    }
    remove_list(list_handle_main);
    remove_dialog(channel_handle);
}

namespace {

constexpr std::string_view help_text =
    "usage: axt [CHANNEL-FILE]\n"
    "The full-screen channel editor and programmer of the radio, in a terminal of at least\n"
    "80 x 25; CHANNEL-FILE is opened at once. For the shell and scripts see axt-cli --help.\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "Environment: AXT_LPT1..AXT_LPT3 what each printer port is; NO_COLOR (not empty)\n"
    "no colour at all; XDG_CONFIG_HOME where AXT.CFG is looked for first (~/.config/axt),\n"
    "then beside the program, where the port chosen is kept when that folder can be\n"
    "written; XDG_DATA_HOME where the backup saved before every Write goes\n"
    "(~/.local/share/axt/backups).\n";

// --help and --version answer on standard output, before anything else happens.
bool answered_option(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string_view word = argv[1];
    if (word == "--help") {
        std::fwrite(help_text.data(), 1, help_text.size(), stdout);
    } else if (word == "--version") {
        std::printf("axt %.*s\n", static_cast<int>(program_version.size()),
                    program_version.data());
    } else {
        return false;
    }
    return true;
}

int run_program(int argc, char** argv) {
    if (answered_option(argc, argv)) return 0;
    ignore_file_size_signal();
    bind_printer_ports_from_environment();
    dos_run_to_file(dos_program_dir() + "calibra", "clock.dat");
    clock_call();

    init_program_dir();
    help_file = default_dir("ORLUNEKT.HLP");
    new_channel_list();
    init_pcua(2);  // monochrome under NO_COLOR, which the terminal back end heeds
    cerror_panel();

    screen_save user_screen = get_screen(0, 0, screen_rows, screen_cols);
    const int cursor_y = bios_cursor_row();
    const int cursor_x = bios_cursor_col();
    const std::uint16_t cursor_type = bios_cursor_shape();

    put_area(0, 0, screen_rows, screen_cols, 3, 176, background_attr());
    display_menu_bar();
    display_status_line();
    heading();
    status();

    run_app(argc > 1 ? argv[1] : nullptr);

    put_screen(user_screen);
    user_screen = {};
    bios_set_cursor_pos(cursor_y, cursor_x);
    bios_set_cursor_shape(cursor_type);
    clear_screen();
    close_pcua();
    std::fputs("Thank-you for using Orlune products!\n", stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run_program(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory for a row or a kit object ran out: the kit's report restores the terminal,
        // names the place and ends the program.
        pcua_assertfail("PCUA", "MAIN", __LINE__);
    }
}

}  // namespace axt
