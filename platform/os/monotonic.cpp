// The monotonic clock and the virtual clock of tests.
#include "platform/os/monotonic.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/os/monotonic_test_hooks.h"

namespace {

enum class clock_choice { unread, real, virtual_time };

clock_choice choice = clock_choice::unread;
std::uint64_t virtual_now_ns = 0;
bool spins_virtual = false;

// The variable is read once: a clock that could change under a running transfer would
// make the simulated radio's write cycle end early or never.
bool virtual_clock() {
    if (choice == clock_choice::unread) {
        const char* v = std::getenv("AXT_TEST_CLOCK");
        choice = v != nullptr && std::string_view(v) == "1" ? clock_choice::virtual_time
                                                             : clock_choice::real;
    }
    return choice == clock_choice::virtual_time;
}

constexpr std::uint64_t ns_per_s = 1000000000u;

std::uint64_t real_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * ns_per_s + static_cast<std::uint64_t>(ts.tv_nsec);
}

timespec as_timespec(std::uint64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / ns_per_s);
    ts.tv_nsec = static_cast<long>(ns % ns_per_s);
    return ts;
}

}  // namespace

void monotonic_use_virtual(bool on) { choice = on ? clock_choice::virtual_time : clock_choice::real; }

void monotonic_virtual_spins(bool on) { spins_virtual = on; }

std::uint64_t monotonic_now_us() { return (virtual_clock() ? virtual_now_ns : real_now_ns()) / 1000u; }

void monotonic_sleep_ms(unsigned ms) { monotonic_sleep_us(ms * 1000u); }

void monotonic_sleep_us(unsigned us) {
    const std::uint64_t length = static_cast<std::uint64_t>(us) * 1000u;
    if (virtual_clock()) {
        virtual_now_ns += length;
        return;
    }
    const timespec deadline = as_timespec(real_now_ns() + length);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void monotonic_spin_ns(unsigned ns) {
    if (spins_virtual && virtual_clock()) {
        virtual_now_ns += ns;
        return;
    }
    const std::uint64_t deadline = real_now_ns() + ns;
    while (real_now_ns() < deadline) {
    }
}

// 1 ns is the least slack there is: 0 would mean the thread's default again.
constexpr unsigned long least_slack_ns = 1;

precise_sleeps::precise_sleeps() : previous_ns_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
    (void)prctl(PR_SET_TIMERSLACK, least_slack_ns, 0, 0, 0);
}

precise_sleeps::~precise_sleeps() {
    if (previous_ns_ > 0) (void)prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_ns_), 0, 0, 0);
}
