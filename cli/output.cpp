// axt-cli's messages, its standard output and the progress line of a radio command.
#include "cli/output.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "axt/eeprom.h"
#include "axt/file.h"
#include "platform/kit/kit.h"
#include "platform/pc/signal_hold.h"
#include "platform/term/term.h"

namespace cli {

namespace {

// Text for standard error is recorded in this one list as it is printed, and messages_said hands
// the list over and leaves it empty. Error boxes' lines join it once keep_error_lines has set the
// observer. The progress line and print bypass it.
std::vector<std::string> said;

void keep_line(std::string_view text) { said.emplace_back(text); }

}  // namespace

std::vector<std::string> messages_said() { return std::exchange(said, {}); }

void keep_error_lines() { error_observer = keep_line; }

void message(std::string_view text) {
    keep_line(text);
    // A string_view need not end in a null byte, so its length goes along as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program_name.size()),
                 program_name.data(), static_cast<int>(text.size()), text.data());
}

int usage_error(std::string_view text) {
    message(text);
    message("try 'axt-cli --help'");
    return exit_usage;
}

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string utf8_of(std::string_view cp437) {
    std::string out;
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xB0 stays 176.
    for (const char c : cp437) out += cp437_to_utf8(static_cast<std::uint8_t>(c));
    return out;
}

bool interrupted() { return signal_held() != 0; }

bool progress_line::standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void progress_line::show(const char* format, int channel, int done) {
    if (!shown) return;
    const std::string working = axt::with_number(format, channel);
    const axt::progress_view view = axt::progress_after(done);
    std::string bar;
    for (int i = 0; i < axt::progress_bar_cells; ++i)
        bar += i < view.cells ? cp437_to_utf8(0xB0) : " ";
    std::fprintf(stderr, "\r%s %s %3d%%", working.c_str(), bar.c_str(), view.percent);
    std::fflush(stderr);
    drawn = true;
}

progress_line::~progress_line() {
    // show leaves its line open; this ends it, so later output starts on a fresh one.
    if (drawn) std::fputs("\n", stderr);
}

}  // namespace cli
