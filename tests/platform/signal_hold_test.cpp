// Signals held back for the length of a transfer, in a child process each: noted and not
// acted on inside a span, acted on when the span ends or the program waits for a key, and
// left alone when the user had them ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/signal_hold.h"
#include "tests/support/kit_child.h"

namespace {

// Runs the signal-hold calls through a table of small scenarios, each in its own child started by
// run_kit. A body raises signals at chosen points and returns what the hold calls reported as a
// string, which becomes the child's log. The parent then compares the exit status and, for a child
// expected to finish normally, that log. Because a signal may end the child halfway through a
// body, the "went on" strings mark places that some cases must not reach.
struct hold_case {
    const char* what;
    std::function<std::string()> body;
    int status;          // of the child: 0, or 128 + the signal that ended it
    std::string value;   // what the body returned, when it returned
};

TEST(SignalHold, NotedInsideASpanActedOnAfterIt) {
    const std::vector<hold_case> cases = {
        {"noted, not acted on, and given back by the end of the span",
         [] {
             signal_hold_begin();
             std::raise(SIGTERM);
             std::raise(SIGHUP);  // the first one counts
             const int held = signal_held();
             const int ended = signal_hold_end();
             // The last number is read after the span has closed, so it shows that ending a span
             // also clears the note: with SIGTERM as 15 the result is "15 15 0".
             return std::to_string(held) + " " + std::to_string(ended) + " " +
                    std::to_string(signal_held());
         },
         0, std::to_string(SIGTERM) + " " + std::to_string(SIGTERM) + " 0"},
        {"nested spans keep it until the outermost ends",
         [] {
             signal_hold_begin();
             signal_hold_begin();
             std::raise(SIGINT);
             // Ending an inner span reports the signal but keeps the note, so the next line still
             // reads it.
             const int inner = signal_hold_end();
             const int still = signal_held();
             signal_hold_end();
             return std::to_string(inner) + " " + std::to_string(still);
         },
         0, std::to_string(SIGINT) + " " + std::to_string(SIGINT)},
        {"a scope ends the program with the signal after the scope's work",
         [] {
             {
                 // raise returns here; the signal takes effect when hold is destroyed at the
                 // closing brace, giving status 130 for SIGINT 2.
                 const signal_hold_scope hold;
                 std::raise(SIGINT);
             }
             return std::string("went on");
         },
         128 + SIGINT, ""},
        {"an inner scope alone ends the program as a scope does",
         [] {
             {
                 const signal_hold_inner_scope hold;
                 std::raise(SIGTERM);
             }
             return std::string("went on");
         },
         128 + SIGTERM, ""},
        {"an inner scope inside a span leaves the signal to the span",
         [] {
             signal_hold_begin();
             {
                 const signal_hold_inner_scope hold;
                 std::raise(SIGTERM);
             }
             // Must be read before the span ends, since the end clears the note.
             const int still = signal_held();
             signal_hold_end();
             return std::to_string(still);
         },
         0, std::to_string(SIGTERM)},
        {"the handlers are back after the span",
         [] {
             signal_hold_begin();
             signal_hold_end();
             std::raise(SIGHUP);
             return std::string("went on");
         },
         128 + SIGHUP, ""},
        {"an ignored signal stays ignored",
         [] {
             // Set before the span begins, so that the span meets a signal already ignored.
             std::signal(SIGHUP, SIG_IGN);
             signal_hold_begin();
             std::raise(SIGHUP);
             const int held = signal_hold_end();
             // Raised again outside the span: status 0 shows that the ignore setting outlasted it.
             std::raise(SIGHUP);
             return std::to_string(held);
         },
         0, "0"},
        {"a key wait inside the span ends the program with the noted signal",
         [] {
             signal_hold_begin();
             std::raise(SIGTERM);
             // The script has an Enter ready, yet the noted signal must win over it.
             bios_read_key();
             signal_hold_end();
             return std::string("read a key");
         },
         128 + SIGTERM, ""},
        {"outside a key wait the span holds again",
         [] {
             signal_hold_begin();
             // Nothing is noted yet, so this takes the scripted Enter and returns.
             bios_read_key();
             std::raise(SIGUSR1);
             return std::to_string(signal_hold_end());
         },
         0, std::to_string(SIGUSR1)},
        {"a file-size limit is an error, not the end",
         [] {
             ignore_file_size_signal();
             std::raise(SIGXFSZ);
             return std::string("went on");
         },
         0, "went on"},
    };
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = kit_testing::run_kit("Enter", [&c](std::string& log) { log = c.body(); });
        EXPECT_EQ(r.status, c.status);
        // A child ended by a signal never assigns its log, so there is no value to compare.
        if (c.status == 0) {
            EXPECT_EQ(r.log, c.value);
        }
    }
}

}  // namespace
