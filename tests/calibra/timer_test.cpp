// The three tick sources count hundredths of a second while they run and nothing after.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <vector>

#include "calibra/calibra.h"

namespace {

double seconds_on(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Keeps the processor busy, so that the process CPU-time clock advances as the wall clock.
void spin_for(double seconds, clockid_t clock) {
    const double until = seconds_on(clock) + seconds;
    volatile unsigned sink = 0;
    while (seconds_on(clock) < until) sink = sink + 1;
}

void marker(int) {}

TEST(CalibraTimer, EveryKindCountsTicksThenRestoresTheOldHandler) {
    struct kind_case {
        int kind;
        clockid_t clock;
        int signal;
    };
    for (const auto& c : std::vector<kind_case>{{calibra::timer_pcat, CLOCK_MONOTONIC, SIGALRM},
                                                {calibra::timer_pc98, CLOCK_PROCESS_CPUTIME_ID, SIGPROF},
                                                {calibra::timer_bios, CLOCK_MONOTONIC, SIGALRM}}) {
        SCOPED_TRACE(c.kind);
        struct sigaction mine {};
        mine.sa_handler = marker;
        struct sigaction saved {};
        ASSERT_EQ(sigaction(c.signal, &mine, &saved), 0);

        int kind = c.kind;
        calibra::timer_start(kind);
        EXPECT_EQ(kind, c.kind);
        spin_for(0.105, c.clock);
        const std::uint32_t ticks = calibra::timer_stop(kind);
        // Ten ticks are due; a loaded machine may merge some, never add any.
        EXPECT_GE(ticks, 3u);
        EXPECT_LE(ticks, 11u);

        spin_for(0.03, c.clock);
        calibra::timer_start(kind);
        EXPECT_LE(calibra::timer_stop(kind), 1u);  // a new start counts from 0

        struct sigaction now {};
        sigaction(c.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &marker);
        sigaction(c.signal, &saved, nullptr);
    }
}

TEST(CalibraTimer, UnchosenKindIsDetectedAsThePcAtTimer) {
    int kind = calibra::timer_unchosen;
    calibra::timer_start(kind);
    calibra::timer_stop(kind);
    EXPECT_EQ(kind, calibra::timer_pcat);
}

}  // namespace
