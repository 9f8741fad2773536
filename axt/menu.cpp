// MENU: the menu bar, its four pull-downs, the commands they lead to, and the option panels.
#include "axt/menu.h"

#include <array>
#include <cstdint>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/config.h"
#include "axt/eeprom.h"
#include "axt/file.h"
#include "axt/main.h"
#include "axt/pcuamenu.h"
#include "platform/kit/kit.h"
#include "platform/pc/pc.h"
#include "platform/term/keys.h"

namespace axt {

namespace {

// ---- the menu tables -------------------------------------------------------------------

constexpr std::array<menu_handle, 4> bar_menu{{
    {0, 2, "|F|ile", "", alt_key('F'), 0, 0, "File management commands."},
    {0, 8, "|R|adio", "", alt_key('R'), 0, 0, "Radio interface commands."},
    {0, 15, "|O|ptions", "", alt_key('O'), 0, 0, "Set defaults for the AXT software package."},
    {0, 24, "|H|elp", "", alt_key('H'), 0, 0, "Access online help."},
}};

// The seventh value of each row is what dialog_selector returns and menu_system switches on, so
// numbers must stay unique across the four tables. The fifth and sixth are the keys that choose
// the entry. Rows must follow one another without gaps, because dialog_selector works out the box
// from the first entry and the count. The row with empty text is a separator, which the highlight
// skips.
constexpr std::array<menu_handle, 6> file_menu{{
    {2, 2, "|N|ew", "", alt_key('N'), 0, 10, "Create a new channel table."},
    {3, 2, "|O|pen...", "<F3>", alt_key('O'), key_f3, 11, "Locate and open a channel table."},
    {4, 2, "|S|ave", "<F2>", alt_key('S'), key_f2, 12, "Save the current channel table."},
    {5, 2, "Save |a|s...", "", alt_key('A'), 0, 13,
     "Save the current channel table under a new name."},
    {6, 2, "", "", 0, 0, 0, ""},
    {7, 2, "E|x|it", "<ALT-X>", alt_key('X'), alt_key('X'), 14,
     "Exit the AXT software package and return to DOS."},
}};

// The separator may carry a null status line: the selector never stops on it, and
// put_menu_status_line turns null into an empty text anyway.
constexpr std::array<menu_handle, 4> radio_menu{{
    {2, 8, "|R|ead", "", alt_key('R'), 0, 20, "Read all channels from the radio into the channel table."},
    {3, 8, "|W|rite", "", alt_key('W'), 0, 21, "Write all channels from the channel table to the radio."},
    {4, 8, "", "", 0, 0, 0, nullptr},
    {5, 8, "|I|nformation", "", alt_key('I'), 0, 22, "Display number of channels in the radio."},
}};

// Protect takes R because Printer Port already has P. dialog_selector returns the first entry
// whose key matches, so a repeated letter would hide the later entry.
constexpr std::array<menu_handle, 3> options_menu{{
    {2, 15, "|P|rinter Port...", "", alt_key('P'), 0, 30,
     "Specify the printer port that the QLB-5 is connected to."},
    {3, 15, "|L|CD Display...", "", alt_key('L'), 0, 31,
     "Specify channel or frequency display for the radio."},
    {4, 15, "P|r|otect...", "", alt_key('R'), 0, 32,
     "Specify whether protection should be enabled or disabled."},
}};

constexpr std::array<menu_handle, 3> help_menu{{
    {2, 24, "|H|elp on Help", "", alt_key('H'), 0, 40, "Explain the online help system."},
    {3, 24, "|T|able of Contents", "", alt_key('T'), 0, 41,
     "Show the table of contents for the online help."},
    {4, 24, "|I|ndex", "", alt_key('I'), 0, 42, "Show the index for the online help."},
}};

// One pull-down: copy its table, draw it, run it, take it away.
template <std::size_t N>
int run_pull_down(const std::array<menu_handle, N>& table, int top, int left, int rows,
                  int width, const char* help_name) {
    std::array<menu_handle, N> menu = table;
    const int count = static_cast<int>(N);
    // create_menu adds four columns to width for the side lines and padding, but takes rows as it
    // stands. Rows must therefore be N + 2, the height dialog_selector assumes for its click area.
    window_handle w = create_menu(top, left, rows, width, menu.data(), count);
    // The result is -1 for Esc, -2 for Left, -3 for Right, or else the return value of the chosen
    // entry.
    const int result = dialog_selector(menu.data(), count, width, help_name);
    remove_window(w);
    return result;
}

// ---- the menu bar ----------------------------------------------------------------------

constexpr int bar_count = static_cast<int>(bar_menu.size());

int bar_width(int entry) { return text_length(bar_menu[static_cast<std::size_t>(entry)].text); }

void highlight_bar_entry(int entry) {
    const menu_handle& item = bar_menu[static_cast<std::size_t>(entry)];
    select_menu_item(item.y, item.x, bar_width(entry));
}

// Writes the title again in the normal colours, which undoes select_menu_item. Each highlight
// needs this call before the bar moves on, or two titles would stay lit.
void unhighlight_bar_entry(int entry) {
    const menu_handle& item = bar_menu[static_cast<std::size_t>(entry)];
    put_menu_item(item.y, item.x, bar_width(entry), item.text, item.hot_key);
}

// Adding bar_count first keeps the remainder from going negative: from File (0), (0 + 4 - 1) % 4
// gives Help (3).
int left_of(int entry) { return (entry + bar_count - 1) % bar_count; }
int right_of(int entry) { return (entry + 1) % bar_count; }

// Where the bar stands, for a click on a title: the highlighted entry, and whether its
// pull-down is open.
struct bar_position {
    // Counted from 0. The loops below change it through a reference, so a click handler reads the
    // position of that moment.
    int current = 0;
    // True just while run_bar_pull_down runs; it decides which kind of keys a click on a title is
    // turned into.
    bool pulled_down = false;
};
bar_position bar;

// With a pull-down open, Left or Right the shorter way to the title (Alt and a letter there
// would choose an entry); else Alt and the title's letter.
click_keys bar_title_keys(int entry) {
    if (!bar.pulled_down) return {bar_menu[static_cast<std::size_t>(entry)].key1};
    // Steps to the title going right, with wrapping. From File (0) to Help (3) this is 3, against
    // 4 - 3 = 1 going left, so one Left is sent. From File to Options both ways take 2 and Right
    // wins. For the title already open it is 0, so no key is sent.
    const int right = (entry - bar.current + bar_count) % bar_count;
    return right <= bar_count - right ? click_keys(static_cast<std::size_t>(right), key_right)
                                      : click_keys(static_cast<std::size_t>(bar_count - right), key_left);
}

int run_bar_pull_down(int entry) {
    switch (entry) {
        case 0: return dialog_file_menu();
        case 1: return dialog_radio_menu();
        case 2: return dialog_options_menu();
        default: return dialog_help_menu();
    }
}

// The bar phase: the operator moves along the bar; the entry to open, or -1 for Esc.
int run_bar_phase() {
    int& current = bar.current;
    current = 0;
    for (;;) {
        const menu_handle& item = bar_menu[static_cast<std::size_t>(current)];
        highlight_bar_entry(current);
        put_menu_status_line(item.status_line);
        const std::uint16_t key = my_getch_at(item.y, item.x);
        unhighlight_bar_entry(current);

        if (key == key_esc) return -1;
        if (key == key_enter || is_down(key)) return current;
        // Help does not end the phase; the loop comes round and lights the same title again.
        if (key == key_f1) {
            help_system("MENU");
        } else if (is_left(key)) {
            current = left_of(current);
        } else if (is_right(key)) {
            current = right_of(current);
        } else {
            // A plain letter becomes its Alt key, so F and Alt-F both open File. A key that is not
            // a letter comes back unchanged and simply finds no title.
            const std::uint16_t choice = menu_letter_to_alt(key);
            for (int i = 0; i < bar_count; ++i)
                if (choice != 0 && bar_menu[static_cast<std::size_t>(i)].key1 == choice) return i;
        }
    }
}

// ---- option panels ---------------------------------------------------------------------

struct panel_layout {
    int top, left, rows, columns;
    const char* title;
    int prompt_y, prompt_x;
    const char* prompt;
    int set_y, set_x, set_rows, set_columns;
    const radio_handle* choices;
    int choice_count;
    int button_row;
    const std::uint16_t* choice_keys;  // the Alt key of each choice, in order
    const std::uint16_t* keys;         // the dialog's critical key list
    int key_count;
    const char* help_chapter;
};

// The order matters: the first choice is stored as 1, the second as 2 and so on, and printer_port
// takes that number directly.
constexpr radio_handle port_radio[3] = {{1, 1, "Printer Port |1| (LPT1)"},
                                        {2, 1, "Printer Port |2| (LPT2)"},
                                        {3, 1, "Printer Port |3| (LPT3)"}};
constexpr std::uint16_t port_choice_keys[3] = {alt_key('1'), alt_key('2'), alt_key('3')};
// The Alt keys of the choices are repeated here after the common keys. A new choice needs an entry
// in this list, in port_choice_keys and in the radio table, and higher counts in port_panel.
constexpr std::uint16_t port_keys[8] = {key_enter, key_esc,  key_f1,  key_tab,
                                        key_shift_tab, alt_key('1'), alt_key('2'), alt_key('3')};

constexpr radio_handle display_radio[2] = {{1, 1, "|C|hannel Display"},
                                           {2, 1, "|F|requency Display"}};
constexpr std::uint16_t display_choice_keys[2] = {alt_key('C'), alt_key('F')};
constexpr std::uint16_t display_keys[7] = {key_enter, key_esc, key_f1, key_tab,
                                           key_shift_tab, alt_key('C'), alt_key('F')};

// Yes is 1 and No is 2, so write_protect must not be tested as a zero or nonzero flag.
constexpr radio_handle protect_radio[2] = {{1, 1, "|Y|es"}, {2, 1, "|N|o"}};
constexpr std::uint16_t protect_choice_keys[2] = {alt_key('Y'), alt_key('N')};
constexpr std::uint16_t protect_keys[7] = {key_enter, key_esc, key_f1, key_tab,
                                           key_shift_tab, alt_key('Y'), alt_key('N')};

constexpr panel_layout port_panel{7,  22, 10, 35, "PRINTER PORT", 1, 2,
                                  "Select the QLB-5 printer port:", 3, 5, 3, 8, port_radio, 3, 7,
                                  port_choice_keys, port_keys, 8, "PRINTER_PORT"};
constexpr panel_layout display_panel{8, 22, 9, 35, "LCD DISPLAY", 1, 4,
                                     "Select LCD display option:", 3, 7, 2, 21, display_radio, 2,
                                     6, display_choice_keys, display_keys, 7, "LCD_DISPLAY"};
constexpr panel_layout protect_panel{8,  22, 9, 35, "PROTECT", 1, 6, "Select protect option:",
                                     3,  14, 2, 7, protect_radio, 2, 6, protect_choice_keys,
                                     protect_keys, 7, "PROTECT"};

// The order is the Tab order. The key handling in run_option_panel uses the plain numbers 1, 2 and
// 4 for its limits, so a new field means changing those too.
enum panel_field { field_choices = 1, field_ok = 2, field_cancel = 3, field_help = 4 };

constexpr std::string_view panel_key_line =
    " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

// Runs one option panel over selection; true when it ended with Enter (or OK).
bool run_option_panel(const panel_layout& layout, int& selection) {
    dialog_handle panel = create_dialog(layout.top, layout.left, layout.rows, layout.columns,
                                        layout.title, layout.keys, layout.key_count);
    put_dialog(panel, layout.prompt_y, layout.prompt_x, layout.prompt);
    radioset_handle choices =
        create_radioset(panel, layout.set_y, layout.set_x, layout.set_rows, layout.set_columns,
                        layout.choices, layout.choice_count, &selection);
    button_handle ok = create_button(panel, layout.button_row, 1, "OK|<ENTER>|");
    button_handle cancel = create_button(panel, layout.button_row, 12, "Cancel|<ESC>|");
    button_handle help = create_button(panel, layout.button_row, 25, "Help|<F1>|");

    // Row 24 is saved before the panel's key line is drawn over it, and put back once the loop
    // ends.
    screen_save status_line = get_screen(24, 0, 1, 80);
    put_area(24, 0, 1, 80, 3, ' ', color_data.menu_text_color);
    put_text(24, 0, panel_key_line, color_data.menu_text_color, color_data.menu_bold_color);
    on_key_line(24, panel_key_line, {key_f1, key_tab, key_shift_tab});

    int dialog_item = field_choices;
    // Captures dialog_item by reference to see the field that has the focus at the time of the
    // call. The radioset must therefore be gone before this function returns.
    choices->reach = [&dialog_item] { return focus_steps(dialog_item, field_choices, field_help); };
    // Each button stands for the same key that Space on it is turned into in the loop below.
    ok->stands_for = key_enter;
    cancel->stands_for = key_esc;
    help->stands_for = key_f1;
    std::uint16_t key_pressed = 0;
    bool is_done = false;
    while (!is_done) {
        switch (dialog_item) {
            case field_choices: key_pressed = dialog_radioset(choices); break;
            case field_ok:
                key_pressed = dialog_button(ok);
                if (key_pressed == key_space) key_pressed = key_enter;
                break;
            case field_cancel:
                key_pressed = dialog_button(cancel);
                if (key_pressed == key_space) key_pressed = key_esc;
                break;
            default:
                key_pressed = dialog_button(help);
                if (key_pressed == key_space) key_pressed = key_f1;
                break;
        }

        // Enter and Esc end the panel whichever field has the focus.
        if (key_pressed == key_enter || key_pressed == key_esc) {
            is_done = true;
        } else if (key_pressed == key_tab) {
            dialog_item = dialog_item == 4 ? 1 : dialog_item + 1;
        } else if (key_pressed == key_shift_tab) {
            dialog_item = dialog_item == 1 ? 4 : dialog_item - 1;
        } else if (key_pressed == key_f1) {
            help_system(layout.help_chapter);
        } else if (is_up(key_pressed) || is_left(key_pressed)) {
            // Arrows go round the three buttons and leave out the choices: Left from OK (2) gives
            // 1, which is below 2, so Help (4) follows. Tab above goes round all four fields.
            dialog_item = dialog_item - 1 < 2 ? 4 : dialog_item - 1;
        } else if (is_right(key_pressed) || is_down(key_pressed)) {
            dialog_item = dialog_item + 1 > 4 ? 2 : dialog_item + 1;
        } else {
            for (int i = 0; i < layout.choice_count; ++i) {
                if (key_pressed == layout.choice_keys[i]) {
                    // Choices count from 1, so Alt-2 in the port panel matches at i = 1 and stores
                    // 2. The focus then returns to the choices.
                    selection = i + 1;
                    dialog_item = field_choices;
                }
            }
        }
    }

    put_screen(status_line);
    status_line = {};
    // The parts go in the reverse order of their creation, the panel that holds them last.
    remove_button(help);
    remove_button(cancel);
    remove_button(ok);
    remove_radioset(choices);
    remove_dialog(panel);
    return key_pressed == key_enter;
}

}  // namespace

// The box starts one row above and two columns left of the table's first entry. The width is that
// of the text alone: 12 holds "Open..." and "<F3>", 11 cells, with a gap between. A longer label
// needs a larger width here.
int dialog_file_menu() { return run_pull_down(file_menu, 1, 0, 8, 12, "FILE_MENU"); }
int dialog_radio_menu() { return run_pull_down(radio_menu, 1, 6, 6, 11, "RADIO_MENU"); }
int dialog_options_menu() { return run_pull_down(options_menu, 1, 13, 5, 15, "OPTION_MENU"); }
int dialog_help_menu() { return run_pull_down(help_menu, 1, 22, 5, 17, "HELP_MENU"); }

void click_menu_bar_titles() {
    for (int i = 0; i < bar_count; ++i) {
        const menu_handle& item = bar_menu[static_cast<std::size_t>(i)];
        // The area is the title plus one cell on each side, the same cells the highlight covers.
        // The handler copies i but works out its keys at the time of the click, and a mouse event
        // that is no press gives none.
        on_click(item.y, item.x - 1, 1, bar_width(i) + 2, [i](const mouse_event& e) {
            return e.presses() ? bar_title_keys(i) : click_keys{};
        });
    }
}

// An item from 1 to 4 opens that menu at once; any other value starts on the bar. Returns a
// command number, or -1 when Esc ended it; the -2 and -3 of the pull-downs are used up here.
int dialog_menu_bar(int item) {
    // While the bar is up a click on no title and no entry closes it, as Esc does.
    const click_layer clicks(click_outside::nothing, {key_esc});
    // Must follow the click layer above, since the titles are registered with whichever layer is
    // on top.
    click_menu_bar_titles();
    click_menu_status_line();
    // Clears what the last call left behind, which after Esc on the bar is a current of -1.
    bar = {};
    int& current = bar.current;
    if (item >= 1 && item <= bar_count) {
        current = item - 1;
    } else {
        current = run_bar_phase();
        if (current < 0) return -1;
    }
    for (;;) {
        highlight_bar_entry(current);
        bar.pulled_down = true;
        const int result = run_bar_pull_down(current);
        bar.pulled_down = false;
        unhighlight_bar_entry(current);
        // Left and Right open the neighbouring menu straight away, without going back to the bar
        // phase.
        if (result == -2) {
            current = left_of(current);
        } else if (result == -3) {
            current = right_of(current);
        } else if (result < 0) {
            // Esc in a pull-down closes the whole bar, not just the pull-down.
            return -1;
        } else {
            return result;
        }
    }
}

// Returns 0 for Exit (14) alone. Every other outcome gives 1, including -1 from Esc and a New that
// was not confirmed.
int menu_system(int item) {
    {
        screen_save key_line = get_screen(24, 0, 1, 80);
        item = dialog_menu_bar(item);
        // Row 24 is restored before the command runs, because the option panels save and redraw
        // that same row.
        put_screen(key_line);
    }
    switch (item) {
        case 10:
            if (are_you_sure_dialog()) new_channel_list();
            return 1;
        case 11: open_file(nullptr); return 1;
        case 12: save_file(); return 1;
        case 13: saveas_file(); return 1;
        case 14: return 0;
        case 20: read_all(); return 1;
        case 21: write_all(); return 1;
        case 22: information(); return 1;
        case 30: printer_port_panel(); return 1;
        case 31: lcd_display_panel(); return 1;
        case 32: write_protect_panel(); return 1;
        case 40: help_system("HYPE^*"); return 1;
        case 41: help_system("*"); return 1;
        case 42: help_system("INDEX"); return 1;
        default: return 1;
    }
}

void printer_port_panel() {
    // A port outside 1 to 3 shows as 1 in the panel, but printer_port itself changes only when the
    // panel is accepted.
    int port_select = printer_port >= 1 && printer_port <= 3 ? printer_port : 1;
    if (!run_option_panel(port_panel, port_select)) return;
    // Set before the save, which takes no argument.
    printer_port = port_select;
    save_printer_port();
    update_status();
}

void lcd_display_panel() {
    // Any value but 2 counts as 1, the channel display.
    int display_select = lcd_display == 2 ? 2 : 1;
    if (!run_option_panel(display_panel, display_select)) return;
    lcd_display = display_select;
    update_status();
}

void write_protect_panel() {
    int protect_select = write_protect == 2 ? 2 : 1;
    if (!run_option_panel(protect_panel, protect_select)) return;
    write_protect = protect_select;
    update_status();
}

}  // namespace axt
