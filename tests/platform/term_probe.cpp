// Drives the terminal back end the way the program does, for the terminal tests.
//
// Screen: row 0 a title (attribute 0x1F), rows 2..9 the 256 characters of code page 437
// (32 a row), row 11 the 16 background colours, row 13 the cursor shape read back, row 15
// the busy loop's progress, rows 20..23 the key words read, 16 a row.
// Keys: q closes and ends (status 0), x calls exit(0) without closing, s raises SIGSEGV,
// a aborts, p writes to a read-only page (a fault the processor raises), i/o/h set the underline, block and hidden cursor, b runs a busy loop of five
// keyboard polls that stops on a waiting key, m moves the cursor to row 5, column 7; n polls
// the keyboard a thousand times over an unchanged screen and c changes one cell between two
// polls, each then drawing a mark ("quiet done" on row 16, "one done" on row 18).
#include <sys/mman.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc/pc.h"
#include "platform/term/term.h"

namespace {

void put(int row, int col, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < screen_cols; ++i)
        screen_buffer[row * screen_cols + col + static_cast<int>(i)] = {static_cast<std::uint8_t>(text[i]), attr};
}

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

void draw_static() {
    for (auto& e : screen_buffer) e = {' ', 0x07};
    put(0, 0, " term probe ", 0x1F);
    for (int c = 0; c < 256; ++c)
        screen_buffer[(2 + c / 32) * screen_cols + c % 32] = {static_cast<std::uint8_t>(c), 0x07};
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 2; ++fg)
            screen_buffer[11 * screen_cols + bg * 2 + fg] = {'#', static_cast<std::uint8_t>(bg << 4 | (fg ? 0x0F : 0x00))};
}

void show_shape() {
    put(13, 0, "shape " + hex4(bios_cursor_shape()), 0x07);
    put(13, 12, term_has_color() ? "colour" : "mono  ", 0x07);
}

// A store the memory management unit refuses, so the signal comes from the fault itself.
void write_to_read_only_page() {
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    *static_cast<volatile char*>(page) = 1;
}

void busy_loop() {
    for (int i = 1; i <= 5; ++i) {
        put(15, 0, "poll " + std::to_string(i), 0x07);
        if (bios_key_waiting()) {
            put(15, 8, "stopped", 0x07);
            return;
        }
    }
    put(15, 8, "ran out", 0x07);
}

// The key's echo goes out at the first poll; what follows it up to the mark is what the
// back end sent for the work between.
void polls_then_mark(bool change_one_cell, int mark_row, const std::string& mark) {
    bios_key_waiting();
    if (change_one_cell) put(17, 40, "#", 0x07);
    for (int i = 0; i < 1000; ++i) bios_key_waiting();
    put(mark_row, 0, mark, 0x07);
}

}  // namespace

int main() {
    term_open();
    term_install_signal_handlers();
    draw_static();
    show_shape();
    bios_set_cursor_pos(20, 0);
    int count = 0;
    for (;;) {
        const std::uint16_t key = bios_read_key();
        put(20 + (count / 16) % 4, (count % 16) * 5, hex4(key), 0x07);
        ++count;
        switch (key & 0xFF) {
            case 'q':
                term_close();
                std::puts("probe done");
                return 0;
            case 'x': std::exit(0);
            case 's': std::raise(SIGSEGV); break;
            case 'a': std::abort();
            case 'p': write_to_read_only_page(); break;
            case 'i': bios_set_cursor_shape(cursor_underline); break;
            case 'o': bios_set_cursor_shape(cursor_block); break;
            case 'h': bios_set_cursor_shape(cursor_hidden); break;
            case 'm': bios_set_cursor_pos(5, 7); break;
            case 'b': busy_loop(); break;
            case 'n': polls_then_mark(false, 16, "quiet done"); break;
            case 'c': polls_then_mark(true, 18, "one done"); break;
            default: break;
        }
        show_shape();
    }
}
