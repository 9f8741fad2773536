// Holding back the signals that would end the program while a transfer runs.
#include "platform/pc/signal_hold.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "platform/term/term.h"

namespace {

constexpr std::array<int, 11> held_signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                              SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                              SIGXCPU, SIGVTALRM, SIGPROF};

volatile std::sig_atomic_t noted = 0;    // the first signal of the span
volatile std::sig_atomic_t holding = 0;  // inside a span and not waiting for a key
int depth = 0;

struct previous_action {
    struct sigaction action {};
    bool replaced = false;
};
std::array<previous_action, NSIG> previous{};

void on_held_signal(int sig) {
    if (holding) {
        if (noted == 0) noted = sig;
        return;
    }
    // Waiting for a key: nothing is in flight, so the signal does what it did before the
    // span; it is delivered to that handler as soon as this one returns.
    if (sig > 0 && sig < NSIG) sigaction(sig, &previous[static_cast<std::size_t>(sig)].action, nullptr);
    raise(sig);
}

void install_holding_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_held_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : held_signals) sigaddset(&sa.sa_mask, sig);
    // Restarted, so that a bus or file call in flight finishes rather than fails.
    sa.sa_flags = SA_RESTART;
    for (int sig : held_signals) {
        previous_action& p = previous[static_cast<std::size_t>(sig)];
        p.replaced = false;
        if (sigaction(sig, nullptr, &p.action) != 0) continue;
        if (!(p.action.sa_flags & SA_SIGINFO) && p.action.sa_handler == SIG_IGN) continue;
        p.replaced = sigaction(sig, &sa, nullptr) == 0;
    }
}

void restore_handlers() {
    for (int sig : held_signals) {
        previous_action& p = previous[static_cast<std::size_t>(sig)];
        if (p.replaced) sigaction(sig, &p.action, nullptr);
        p.replaced = false;
    }
}

}  // namespace

void signal_hold_begin() {
    if (depth++ > 0) return;
    noted = 0;
    install_holding_handlers();
    holding = 1;
}

int signal_hold_end() {
    if (depth == 0) return 0;
    const int sig = noted;
    if (--depth > 0) return sig;
    holding = 0;
    restore_handlers();
    noted = 0;
    return sig;
}

bool signal_hold_open() { return depth > 0; }

int signal_held() { return depth > 0 ? static_cast<int>(noted) : 0; }

void end_as_signal(int sig) {
    term_close();
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // a signal whose default does not end the program
}

void signal_hold_key_wait_begin() {
    if (depth == 0) return;
    holding = 0;  // first, so that a signal from now on acts at once
    if (noted != 0) end_as_signal(noted);
}

void signal_hold_key_wait_end() {
    if (depth > 0) holding = 1;
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }
