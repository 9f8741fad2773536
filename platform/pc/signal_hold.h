// Signals that would end the program, held back while a radio record or a file is being
// written, so that none is ever left half old, half new.
#pragma once

// Between signal_hold_begin() and signal_hold_end() a signal whose default is to end the
// program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
// SIGVTALRM, SIGPROF) is only noted. Transfer loops ask signal_held() where they look for a
// stop key and stop at the next record boundary as a key stops them. Spans nest; a signal
// that is ignored when the outermost span begins stays ignored. While the program waits for
// a key inside a span (an error box after a failed record), a noted signal ends it at once
// and a new one acts as it would outside the span.
void signal_hold_begin();
// Ends the span and returns the signal noted in it (0: none). When the outermost span ends,
// the handlers that were in place before it are back.
int signal_hold_end();
// The signal noted in the current span; 0 when none (or outside a span).
int signal_held();
// Puts the terminal back and ends the process as the signal itself ends it (the default
// action: the shell then sees 128 + sig). For use after a held signal's cleanup.
[[noreturn]] void end_as_signal(int sig);

// A span for the length of a scope; a signal noted in it ends the program when the scope
// ends, after whatever the scope's own clean-up did.
class signal_hold_scope {
public:
    signal_hold_scope() { signal_hold_begin(); }
    ~signal_hold_scope() {
        if (const int sig = signal_hold_end()) end_as_signal(sig);
    }
    signal_hold_scope(const signal_hold_scope&) = delete;
    signal_hold_scope& operator=(const signal_hold_scope&) = delete;
};

// Whether a span is open.
bool signal_hold_open();

// A span for the length of a scope that may run inside another span (the log's line at the
// end of a radio command): where no span is around it, a signal noted in it ends the program
// when the scope ends, as signal_hold_scope does; inside one, the signal stays noted for the
// span around it to act on at its own boundary.
class signal_hold_inner_scope {
public:
    signal_hold_inner_scope() : outermost_(!signal_hold_open()) { signal_hold_begin(); }
    ~signal_hold_inner_scope() {
        const int sig = signal_hold_end();
        if (sig != 0 && outermost_) end_as_signal(sig);
    }
    signal_hold_inner_scope(const signal_hold_inner_scope&) = delete;
    signal_hold_inner_scope& operator=(const signal_hold_inner_scope&) = delete;

private:
    bool outermost_;
};

// The keyboard read's side: a blocking key wait is no record boundary to wait for.
void signal_hold_key_wait_begin();
void signal_hold_key_wait_end();

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG, which the writers
// report, rather than ending the program with a partial file.
void ignore_file_size_signal();
