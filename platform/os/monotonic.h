// The time base of the program's waits: the monotonic clock, or a virtual clock under
// AXT_TEST_CLOCK=1 (read once, at the first use) that every wait advances at once.
#pragma once

#include <cstdint>

std::uint64_t monotonic_now_us();
// Sleep to an absolute deadline, so a signal (a window resize) never shortens the wait.
void monotonic_sleep_ms(unsigned ms);
void monotonic_sleep_us(unsigned us);
// Busy-waits on the real clock, under AXT_TEST_CLOCK=1 too: for waits of microseconds, which
// a sleep would overshoot many times over. A transfer thus keeps its real pace in tests.
void monotonic_spin_ns(unsigned ns);

// Lowers the timer slack of the calling thread for as long as it lives, so that sleeps end
// as close to their deadlines as the system allows; the previous slack comes back after.
class precise_sleeps {
public:
    precise_sleeps();
    ~precise_sleeps();
    precise_sleeps(const precise_sleeps&) = delete;
    precise_sleeps& operator=(const precise_sleeps&) = delete;

private:
    int previous_ns_;
};
