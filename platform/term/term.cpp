// The one place that chooses a back end; every term_* call is forwarded to it.
#include <cstdlib>

#include "platform/term/term_inner.h"

// Holds the shared screen buffer and cursor and routes terminal calls to the back end named by
// active. term_open sets active according to AXT_KEYS, and term_close clears it. The key read and
// the poll open a back end first if there is none; the refresh, dump and mouse calls do not, and
// without one they do nothing or return an empty event.
std::array<screen_element, screen_rows * screen_cols> screen_buffer;
cursor_state term_cursor;

namespace {

enum class back_end { none, scripted, curses };
back_end active = back_end::none;

}  // namespace

void term_open() {
    if (active != back_end::none) return;
    const char* keys = std::getenv("AXT_KEYS");
    if (keys && *keys) {
        script_open(keys);
        // Set only after script_open returns; a bad script exits inside it with active still none.
        active = back_end::scripted;
    } else {
        curses_open();
        active = back_end::curses;
    }
}

void term_close() {
    const back_end was = active;
    // Cleared before curses_close runs, so a further call, even one made during the first, finds
    // nothing to restore.
    active = back_end::none;
    if (was == back_end::curses) curses_close();  // the scripted one holds nothing to let go
}

bool term_is_open() { return active != back_end::none; }
bool term_is_scripted() { return active == back_end::scripted; }
bool colour_refused_by_user() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color != nullptr && *no_color != '\0';
}

bool term_has_color() {
    // Unless curses is active, the answer rests on NO_COLOR alone.
    return !colour_refused_by_user() && (active != back_end::curses || curses_has_color());
}

void term_refresh() {
    if (active == back_end::curses) curses_refresh();
}

std::uint16_t term_getkey() {
    term_open();
    return active == back_end::scripted ? script_getkey() : curses_getkey();
}

bool term_key_ready() {
    term_open();
    return active == back_end::scripted ? script_key_ready() : curses_key_ready();
}

mouse_event term_mouse_event() {
    switch (active) {
        case back_end::scripted: return script_mouse_event();
        case back_end::curses: return curses_mouse_event();
        default: return {};
    }
}

void term_dump() {
    if (active == back_end::scripted) script_dump();
}

void term_install_signal_handlers() { curses_install_signal_handlers(); }
