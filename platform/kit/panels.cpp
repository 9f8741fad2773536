// The standard panels: the Yes/No question, the error box, and the fatal-error report.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The buttons' stands_for, the critical key list and the answer loop share these words, so a click
// on Yes reaches the loop as the same key as Alt-Y.
constexpr std::uint16_t alt_y = alt_key('Y'), alt_n = alt_key('N');

// The message up to its 68th shown character ('|' are not shown and not counted).
std::string cut_message(std::string_view message) {
    std::string out;
    int shown = 0;
    for (char c : message) {
        // The test stops at the 69th shown character, not after the 68th, so a '|' that closes a
        // highlight right behind the 68th is still copied.
        if (c != '|' && shown == message_limit) break;
        if (c != '|') ++shown;
        out += c;
    }
    return out;
}

int centred_left(int width) { return std::max(0, (screen_cols - width) / 2); }

// Keeps a box of this height (and its shadow row) on the screen.
int top_within_screen(int row, int height) {
    // On 25 rows a box of height 7 starts at row 17 at the latest: it fills rows 17 to 23 and its
    // shadow takes row 24.
    return std::clamp(row, 0, std::max(0, screen_rows - height - 1));
}

enum class answer { none, yes, no };

// A button's index ties its label, its key and the focus number in confirmation_panel together, so
// the order of both arrays must match the tests there.
struct question_buttons {
    static constexpr std::array<std::string_view, 3> labels = {" |Y|es ", " |N|o ", " Help "};
    static constexpr int gap = 4;
    static constexpr std::array<std::uint16_t, 3> stands_for = {alt_y, alt_n, key_f1};
    std::array<button_handle, 3> buttons;

    question_buttons(const dialog_handle& d, int row) {
        int total = 0;
        for (auto label : labels) total += text_length(label);
        total += gap * static_cast<int>(labels.size() - 1);
        // The labels show 5, 4 and 6 cells, which with two gaps makes 23. In a dialog 34 wide the
        // first column is 1 + (32 - 23) / 2 = 5, and the buttons start at 5, 14 and 22.
        int col = 1 + std::max(0, (d->width - 2 - total) / 2);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            buttons[i] = create_button(d, row, col, labels[i]);
            buttons[i]->stands_for = stands_for[i];
            col += text_length(labels[i]) + gap;
        }
    }
    ~question_buttons() {
        for (auto& b : buttons) remove_button(b);
    }
};

}  // namespace

// Without an open terminal nobody can be asked, so the answer counts as No.
int confirmation_panel(int row, std::string_view message) {
    if (!term_is_open()) return 0;
    std::string text = cut_message(message);
    constexpr int height = 7;
    // A message of the full 68 characters gives a width of 74, which still fits the 80 columns; 34
    // is the least, so that the button row has room.
    int width = std::max(text_length(text) + 6, 34);
    constexpr std::array<std::uint16_t, 6> keys = {alt_y, alt_n, key_esc, key_f1, key_tab,
                                                   key_shift_tab};
    dialog_handle d = create_dialog(top_within_screen(row, height), centred_left(width), height,
                                    width, "", keys.data(), static_cast<int>(keys.size()));
    center_text(d->y + 2, d->x + 1, width - 2, text, color_data.menu_text_color,
                color_data.menu_bold_color);
    answer result = answer::none;
    {
        // The inner block ends the buttons' life before remove_dialog, since each button keeps a
        // plain pointer to the dialog.
        question_buttons q(d, 4);
        std::size_t focus = 0;  // Yes
        while (result == answer::none) {
            std::uint16_t key = dialog_button(q.buttons[focus]);
            // Space on Help must become F1 before the tests below, where a Space not pressed on
            // Yes means No.
            if (key == key_space && focus == 2) key = key_f1;
            if (key == alt_y || (key == key_space && focus == 0))
                result = answer::yes;
            else if (key == alt_n || key == key_esc || key == key_space)
                result = answer::no;
            else if (key == key_f1)
                help_system("CONFIRM");
            else if (key == key_tab || is_key(key, key_right) || is_key(key, key_down))
                focus = (focus + 1) % 3;
            else if (key == key_shift_tab || is_key(key, key_left) || is_key(key, key_up))
                focus = (focus + 2) % 3;
        }
    }
    remove_dialog(d);
    return result == answer::yes ? 1 : 0;
}

std::string error_program_name;
std::string error_subject;
void (*error_observer)(std::string_view message) = nullptr;

namespace {

// The box of error_panel, one row for each line (each already cut), then the key prompt.
void show_error_box(const std::vector<std::string>& lines) {
    static constexpr std::string_view press = "<Press ANY key to continue>";
    // With one line the height is 7: the message is on row 2, the prompt on row 4, and blank rows
    // and the border surround them.
    const int height = 6 + static_cast<int>(lines.size());
    int width = static_cast<int>(press.size());
    for (const std::string& line : lines) width = std::max(width, text_length(line));
    width += 6;
    std::uint8_t attr = color_data.error_color;
    window_handle w = create_window(top_within_screen(9, height), centred_left(width), height,
                                    width, attr, attr, attr, "ERROR", 1, 2, 0, 1);
    for (std::size_t i = 0; i < lines.size(); ++i)
        center_text(w->y + 2 + static_cast<int>(i), w->x + 1, width - 2, lines[i], attr, attr);
    center_text(w->y + 3 + static_cast<int>(lines.size()), w->x + 1, width - 2, press, attr,
                attr);
    std::uint16_t shape = my_getcursor();
    my_setcursor(cursor_hidden);
    // While this layer is on top, a press anywhere ends the my_getch below; without it the click
    // would go to the areas of the box underneath.
    const click_layer any_key(click_outside::any_press);
    my_getch();
    my_setcursor(shape);
    remove_window(w);
}

}  // namespace

std::string about_error_subject(std::string_view line) {
    std::string text(line);
    // The subject is looked for anywhere in the line, with case counting, so a line that has
    // already been through here is not prefixed twice.
    if (!error_subject.empty() && text.find(error_subject) == std::string::npos)
        text = error_subject + ": " + text;
    return text;
}

void error_panel(std::string_view message) {
    // The observer gets the message uncut, and before the terminal test, so both ways of showing
    // it are reported.
    if (error_observer != nullptr) error_observer(message);
    if (!term_is_open()) {
        // With no screen to show it on, the box is a line on standard error, which has room
        // for the whole message.
        const std::string text = about_error_subject(message);
        if (error_program_name.empty())
            std::fprintf(stderr, "%s\n", text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", error_program_name.c_str(), text.c_str());
        return;
    }
    show_error_box({cut_message(message)});
}

void error_panel_lines(const std::vector<std::string>& lines) {
    if (!term_is_open()) {
        // error_panel calls the observer itself, so this branch returns before the loop below;
        // otherwise each line would be reported twice.
        for (const std::string& line : lines) error_panel(line);
        return;
    }
    if (error_observer != nullptr)
        for (const std::string& line : lines) error_observer(line);
    std::vector<std::string> cut;
    for (const std::string& line : lines) cut.push_back(cut_message(line));
    show_error_box(cut);
}

void cerror_panel() { term_install_signal_handlers(); }

void pcua_assertfail(const char* library, const char* module, int line) {
    // The terminal is given back first so that the report is not written onto the kit's screen;
    // std::exit does not unwind the stack, so open boxes' destructors do not run.
    term_close();
    std::fprintf(stderr, "%s: unrecoverable error in module %s, line %d\n",
                 library ? library : "?", module ? module : "?", line);
    std::exit(EXIT_FAILURE);
}
