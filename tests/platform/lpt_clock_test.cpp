// The time base of the program's millisecond waits.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/time.h>

#include <csignal>
#include <cstdlib>

#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"

namespace {

volatile std::sig_atomic_t alarms = 0;
void count_alarm(int) { alarms = alarms + 1; }

TEST(LptClock, WaitLastsItsFullLengthThoughSignalsArrive) {
    monotonic_use_virtual(false);
    struct sigaction action {};
    action.sa_handler = count_alarm;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const itimerval every_ms{{0, 1000}, {0, 1000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_ms, nullptr), 0);
    alarms = 0;
    const std::uint64_t before = monotonic_now_us();
    dos_delay_ms(30);
    const std::uint64_t elapsed = monotonic_now_us() - before;
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GT(alarms, 0);
    EXPECT_GE(elapsed, 30000u);
}

TEST(LptClock, VirtualClockAdvancesOnlyByWaits) {
    monotonic_use_virtual(true);
    const std::uint64_t before = monotonic_now_us();
    dos_delay_ms(10000);  // returns at once
    EXPECT_EQ(monotonic_now_us() - before, 10000000u);
    EXPECT_EQ(monotonic_now_us() - before, 10000000u);
    monotonic_use_virtual(false);
}

// A radio command lowers its thread's timer slack to the least there is and gives back
// whatever the thread had, the default or a slack of its own.
TEST(LptClock, PreciseSleepsLowerTheTimerSlackAndGiveItBack) {
    const long original = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    for (const unsigned long had : {50000ul, 1ul, 2000000ul}) {
        SCOPED_TRACE(had);
        ASSERT_EQ(prctl(PR_SET_TIMERSLACK, had, 0, 0, 0), 0);
        {
            const precise_sleeps timing;
            EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
        }
        EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), static_cast<long>(had));
    }
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(original), 0, 0, 0);
}

}  // namespace
