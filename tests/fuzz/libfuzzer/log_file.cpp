// The programming log: whatever the log and its head hold, reading it gives each line once,
// none longer than the bound, in the bytes the file holds; the check names a line it has read
// where the chain breaks; and a line appended never mends a log that was not sound (but for a
// last line that lacked only its line feed) nor breaks one that was, and leaves a sound one
// whole to its new last line.
//
// The input's first byte says what head lies beside the log: 0 none, 1 the head a writer
// would leave after the last line, 2 the rest of the input's first line as the head's text.
// The log is the rest.
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "axt/worklog.h"
#include "scratch.h"

namespace {

const std::string& state_folder() {
    static const std::string folder = [] {
        const std::string f = scratch_folder() + "state";
        ::setenv("XDG_STATE_HOME", f.c_str(), 1);
        return f;
    }();
    return folder;
}

axt::log_check checked(const std::string& log) {
    axt::log_source source;
    std::string reason;
    if (!axt::open_log(log, source, reason)) __builtin_trap();
    return axt::check_log(source);
}

// Each line read once, in order, within the bound, the bytes read those of the file.
void check_lines(const std::string& log, std::string_view bytes) {
    axt::log_source source;
    std::string reason;
    if (!axt::open_log(log, source, reason) || source.length != static_cast<off_t>(bytes.size()))
        __builtin_trap();
    std::size_t at = 0, expected = 1;
    const bool read = axt::each_log_line(source, [&](const axt::log_line& line) {
        if (line.number != expected++ || line.text.size() > axt::log_line_limit) __builtin_trap();
        const std::size_t end = bytes.find('\n', at);
        const std::size_t length = (end == std::string_view::npos ? bytes.size() : end) - at;
        if (line.ended != (end != std::string_view::npos)) __builtin_trap();
        if (line.too_long != (length > axt::log_line_limit)) __builtin_trap();
        if (!line.too_long && line.text != bytes.substr(at, length)) __builtin_trap();
        at += length + (line.ended ? 1 : 0);
        return true;
    }, reason);
    if (!read || at != bytes.size()) __builtin_trap();
}

// The writer holds back the signals that end the program until its line and head are whole,
// then ends as the signal would: libFuzzer's timer (SIGALRM) must wait until it is done, and
// reach only this thread, never libFuzzer's own.
void alarm_mask(int how) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(how, &alarm, nullptr);
}

}  // namespace

// Before libFuzzer starts its threads: they inherit SIGALRM blocked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    alarm_mask(SIG_BLOCK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    alarm_mask(SIG_UNBLOCK);
    if (size == 0) return 0;
    const std::string folder = state_folder() + "/axt";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const std::string log = folder + "/log", head = axt::log_head_path(log);
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int head_kind = data[0] % 3;
    if (head_kind == 2) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view text = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf + 1);
        put_file(head, text.data(), text.size());
        bytes.remove_prefix(text.size());
    }
    put_file(log, bytes.data(), bytes.size());
    if (head_kind == 1) {
        std::size_t lines = 0, start = 0;
        std::string_view last;
        for (std::size_t lf; (lf = bytes.find('\n', start)) != std::string_view::npos; start = lf + 1, ++lines)
            last = bytes.substr(start, lf - start);
        const std::string text = axt::log_head_text(
            {lines, lines == 0 ? std::string(axt::first_link) : axt::link_of(last)});
        put_file(head, text.data(), text.size());
    }

    check_lines(log, bytes);
    const axt::log_check before = checked(log);
    if (before.broken_at > before.lines || (before.broken_at == 0) != before.reason.empty())
        __builtin_trap();

    axt::log_entry entry;
    entry.program = "axt-cli";
    entry.command = "verify";
    entry.failure = std::string(bytes.substr(0, 64));
    std::string error;
    alarm_mask(SIG_BLOCK);
    const bool appended = axt::append_log(entry, error);
    alarm_mask(SIG_UNBLOCK);
    if (!appended) __builtin_trap();
    const axt::log_check after = checked(log);
    // A last line whole but for its line feed is ended by the line after it: then only a log
    // that was sound must stay so.
    const bool ended = bytes.empty() || bytes.back() == '\n';
    if (after.sound() != before.sound() && (ended || before.sound())) __builtin_trap();
    if (before.sound() && (after.head != axt::log_check::head_verdict::names_last ||
                           after.lines != before.lines + 1))
        __builtin_trap();
    return 0;
}
