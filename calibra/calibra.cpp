// Command line, tick sources, measurement and report of the benchmark.
#include "calibra/calibra.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "calibra/dhrystone.h"

namespace calibra {
namespace {

// Measures the machine by timing an empty loop and then the workload, each between timer_start and
// timer_stop, and reports the difference as a ratio to the reference time. The tick sources are
// POSIX timers that add to the shared tick_count, delivered by signal or on a thread. timer_start
// also settles an unchosen timer kind for its caller and saves the signal's previous action, which
// timer_stop puts back, so the two must run in pairs. The counts then pass through to_record,
// subtract and report_tail.
constexpr std::uint32_t reference_hundredths_x100 = 691000;  // 69.10 s, times 100
constexpr long tick_ns = 10'000'000;                            // one hundredth of a second
constexpr std::uint16_t pcat_timer_divisor = 0x2E9C;
constexpr unsigned long first_free_paragraph = 1;
constexpr unsigned long boundary_paragraphs = 0x1000;

// ---- tick sources ------------------------------------------------------------------------

std::atomic<std::uint32_t> tick_count{0};
// A signal handler may touch an atomic only if it is lock-free; a lock held by the interrupted
// code would never be released.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// The PC/AT handler passes a tick on to the previous handler whenever the running sum of
// divisors carries, at the rate the previous handler was set up for.
std::atomic<std::uint16_t> chain_sum{0};
struct sigaction previous_action {};
bool previous_saved = false;
timer_t tick_timer{};
bool tick_timer_made = false;

// SA_SIGINFO tells which member of the handler union is valid. A previous default or ignore action
// is no function to call, so the tick is dropped.
void pass_on(int sig, siginfo_t* info, void* context) {
    if (previous_action.sa_flags & SA_SIGINFO) {
        if (previous_action.sa_sigaction != nullptr) previous_action.sa_sigaction(sig, info, context);
    } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
        previous_action.sa_handler(sig);
    }
}

void pcat_tick(int sig, siginfo_t* info, void* context) {
    tick_count.fetch_add(1, std::memory_order_relaxed);
    const std::uint16_t before = chain_sum.load(std::memory_order_relaxed);
    const auto after = static_cast<std::uint16_t>(before + pcat_timer_divisor);
    chain_sum.store(after, std::memory_order_relaxed);
    // A carry shows as a sum smaller than before. From 0, five ticks of 11932 give 59660; the
    // sixth gives 71592 - 65536 = 6056, so that one is passed on.
    if (after < before) pass_on(sig, info, context);
}

void pc98_tick(int, siginfo_t*, void*) { tick_count.fetch_add(1, std::memory_order_relaxed); }

void bios_tick(sigval) { tick_count.fetch_add(1, std::memory_order_relaxed); }

using tick_handler = void (*)(int, siginfo_t*, void*);

bool handler_installed(int sig, tick_handler handler) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == handler;
}

bool start_periodic(clockid_t clock, sigevent& event) {
    if (timer_create(clock, &event, &tick_timer) != 0) return false;
    // Set before arming, so that timer_stop deletes the timer even if timer_settime fails.
    tick_timer_made = true;
    const itimerspec every_tick{{0, tick_ns}, {0, tick_ns}};
    return timer_settime(tick_timer, 0, &every_tick, nullptr) == 0;
}

void start_signal_ticks(int sig, clockid_t clock, tick_handler handler) {
    // A start that finds its own handler in place does not install it twice.
    if (handler_installed(sig, handler)) return;
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    chain_sum.store(0);
    // The handler goes in before the timer starts, since a first tick under the default action of
    // SIGALRM or SIGPROF would end the process.
    previous_saved = sigaction(sig, &action, &previous_action) == 0;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = sig;
    start_periodic(clock, event);
}

void start_thread_ticks() {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD;
    event.sigev_notify_function = bios_tick;
    start_periodic(CLOCK_MONOTONIC, event);
}

int signal_of(int timer_kind) { return timer_kind == timer_pc98 ? SIGPROF : SIGALRM; }

// On a PC/AT compatible the video query answers with 80 or 40 columns; a Linux terminal
// stands in for one.
int detect_timer_kind() { return timer_pcat; }

// ---- the execution area ------------------------------------------------------------------

bool area_fits(unsigned long paragraph) {
    // The first test keeps the product below from overflowing for a huge paragraph. With 1 MiB of
    // memory and a 7208-byte block, 0xFE3D is the last paragraph that fits.
    return paragraph <= memory_bytes / paragraph_bytes &&
           paragraph * paragraph_bytes + block_bytes <= memory_bytes;
}

unsigned long parse_paragraph(const char* text) {
    // As a "%X" scan: blanks, an optional sign and 0X, hexadecimal digits; no digits is 0.
    char* end = nullptr;
    // "-1" wraps to ULONG_MAX and a number too large for the type gives the same value, which
    // area_fits later rejects.
    const unsigned long value = std::strtoul(text, &end, 16);
    return end == text ? 0 : value;
}

// The result must stay within 95 characters, because snprintf returns the untruncated length and
// that is the size copied. A failed conversion gives an empty string.
std::string format(const char* pattern, auto... values) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, pattern, values...);
    return std::string(line, n < 0 ? 0 : static_cast<std::size_t>(n));
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::uint32_t timed_overhead(int& timer_kind) {
    timer_start(timer_kind);
    // volatile keeps the compiler from removing a loop that has no other effect; 30000 fits the
    // 16-bit counter.
    volatile std::uint16_t counter = 0;
    while (counter < dhrystone_loops) {
        const auto next = static_cast<std::uint16_t>(counter + 1);
        counter = next;
    }
    return timer_stop(timer_kind);
}

std::uint32_t timed_workload(int& timer_kind, std::uint8_t* block) {
    timer_start(timer_kind);
    run_workload(block, dhrystone_loops);
    return timer_stop(timer_kind);
}

}  // namespace

// ---- command line ------------------------------------------------------------------------

bool read_command_line(int argc, const char* const* argv, options& out) {
    if (argc > 3) return false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') continue;
        char letter = arg[1];
        // Folds lower case: 'f' (102) becomes 'F' (70). A lone "-" leaves the terminating zero
        // here, which no case matches.
        if (letter >= 'a') letter = static_cast<char>(letter - 32);
        switch (letter) {
        case 'A': out.paragraph = parse_paragraph(arg + 2); break;
        case 'F': out.timer_kind = timer_bios; break;
        case 'I': out.timer_kind = timer_pcat; break;
        case 'P': out.timer_kind = timer_pc98; break;
        default: break;
        }
    }
    return true;
}

unsigned long area_paragraph(unsigned long given) {
    // Zero means no paragraph was given; one that does not fit is quietly replaced too. The
    // rounding below gives (1 + 4095) / 4096 * 4096 = 4096, paragraph 0x1000 at byte offset 65536.
    if (given != 0 && area_fits(given)) return given;
    return (first_free_paragraph + boundary_paragraphs - 1) / boundary_paragraphs *
           boundary_paragraphs;
}

// ---- timing ------------------------------------------------------------------------------

void timer_start(int& timer_kind) {
    if (timer_kind == timer_unchosen) timer_kind = detect_timer_kind();
    tick_count.store(0);
    switch (timer_kind) {
    case timer_pc98: start_signal_ticks(SIGPROF, CLOCK_PROCESS_CPUTIME_ID, pc98_tick); break;
    case timer_pcat: start_signal_ticks(SIGALRM, CLOCK_MONOTONIC, pcat_tick); break;
    case timer_bios: start_thread_ticks(); break;
    default: break;
    }
}

std::uint32_t timer_stop(int timer_kind) {
    // A tick raised just before the timer goes must not reach the previous handler, which
    // for an alarm may be the default action of ending the process.
    const int sig = signal_of(timer_kind);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigset_t before{};
    sigprocmask(SIG_BLOCK, &only, &before);
    if (tick_timer_made) timer_delete(tick_timer);
    tick_timer_made = false;
    const timespec no_wait{0, 0};
    // With a zero timeout this takes pending ticks one by one and ends once none is left; the
    // signal is still blocked, so they run no handler.
    while (sigtimedwait(&only, nullptr, &no_wait) == sig) {
    }
    if (previous_saved) sigaction(sig, &previous_action, nullptr);
    previous_saved = false;
    previous_action = {};
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return tick_count.load();
}

// For 12345 ticks this gives 2 minutes, 3 seconds and 45 hundredths; the raw count is kept beside
// them for the ratio.
time_record to_record(std::uint32_t ticks) {
    time_record r;
    r.ticks = static_cast<std::int32_t>(ticks);
    r.hundredths = static_cast<int>(ticks % 100);
    r.minutes = static_cast<int>(ticks / 100 / 60);
    r.seconds = static_cast<int>(ticks / 100 - 60u * static_cast<unsigned>(r.minutes));
    return r;
}

// Take 1 min 0.10 s less 0.20 s: hundredths go from -10 to 90, seconds from -1 to 59, minutes to
// 0. If the overhead is longer, minutes turn negative, so report_tail judges by ticks.
time_record subtract(const time_record& run, const time_record& overhead) {
    time_record net;
    net.ticks = run.ticks - overhead.ticks;
    int borrow = 0;
    net.hundredths = run.hundredths - overhead.hundredths;
    if (net.hundredths < 0) {
        net.hundredths += 100;
        borrow = 1;
    }
    net.seconds = run.seconds - overhead.seconds - borrow;
    borrow = 0;
    if (net.seconds < 0) {
        net.seconds += 60;
        borrow = 1;
    }
    net.minutes = run.minutes - overhead.minutes - borrow;
    return net;
}

// ---- report ------------------------------------------------------------------------------

std::string report_head() {
    // Written as plain text: the maker's line holds no colon and no format.
    return std::string("80X86 CPU Speed TEST v0.97") + "  Orlune radio link timing\n" +
           format("DHRYSTONE %d LOOPS\n", dhrystone_loops);
}

std::string area_line(unsigned long paragraph) {
    const auto p = static_cast<unsigned>(paragraph & 0xFFFF);
    return format("Execute memory area %04X:0000 ->%04X:%04X\n", p, p,
                  static_cast<unsigned>(block_bytes));
}

std::string report_tail(const time_record& measured) {
    // A modern processor runs the workload within one tick: a net time of 0 or less counts
    // as one tick for the ratio and is shown as no time at all, never as a negative one.
    const time_record net = measured.ticks > 0 ? measured : time_record{};
    const long ticks = net.ticks > 0 ? net.ticks : 1;
    // q is the ratio times 100, kept in integers: 250 ticks give 691000 / 250 = 2764, printed as
    // 27.64.
    const long q = static_cast<long>(reference_hundredths_x100) / ticks;
    std::string text = format("\nRatio to the first PC9801 :%3ld.%02ld\n", q / 100, q % 100);
    text += "             Execute time : ";
    if (net.minutes != 0)
        text += format("%2d min. %02d.%02d sec.", net.minutes, net.seconds, net.hundredths);
    else
        text += format("%02d.%02d sec.", net.seconds, net.hundredths);
    return text;
}

// ---- main sequence -----------------------------------------------------------------------

int main(int argc, char** argv) {
    options opts;
    if (!read_command_line(argc, argv, opts)) {
        std::fputs("Parameter error.\n", stderr);
        return 1;
    }
    print(report_head());

    // nothrow turns a failed allocation into the null tested next; the trailing () zeroes the
    // memory.
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[memory_bytes]());
    if (!memory) {
        // Flushed first so that the heading in the stdout buffer comes out before the message on
        // stderr.
        std::fflush(stdout);
        std::fputs("Not enough memory for the execution area.\n", stderr);
        return 1;
    }
    const unsigned long paragraph = area_paragraph(opts.paragraph);
    print(area_line(paragraph));
    std::uint8_t* block = memory.get() + paragraph * paragraph_bytes;
    copy_workload_block(block);

    int timer_kind = opts.timer_kind;
    const time_record overhead = to_record(timed_overhead(timer_kind));
    const time_record run = to_record(timed_workload(timer_kind, block));
    print(report_tail(subtract(run, overhead)));
    std::fflush(stdout);
    return 0;
}

}  // namespace calibra
