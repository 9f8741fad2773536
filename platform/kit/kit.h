// The screen kit: windows, dialogs, controls, panels and help over the 80 x 25 cell buffer.
//
// Positions are (row, column) from 0 on the screen; inside a dialog (1, 1) is the first
// inner cell. Text may hold pairs of '|' that switch between a first and a second
// attribute and are not shown. Key words are BIOS keyboard words
// (platform/term/keys.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/term.h"

// ---- colours and settings -------------------------------------------------------------
struct color_table {
    std::uint8_t menu_text_color;
    std::uint8_t menu_highlight_color;
    std::uint8_t menu_bold_color;
    std::uint8_t menu_border_color;
    std::uint8_t error_color;
    std::uint8_t dialog_text_color;
    std::uint8_t dialog_bold_color;
    std::uint8_t dialog_border_color;
    std::uint8_t dialog_title_color;
    std::uint8_t field_color;
    std::uint8_t field_focus_color;
    std::uint8_t button_color;
    std::uint8_t button_bold_color;
    std::uint8_t button_focus_color;
    std::uint8_t button_focus_bold_color;
    std::uint8_t list_color;
    std::uint8_t list_select_color;
    std::uint8_t list_focus_color;
    std::uint8_t scroll_color;
    std::uint8_t radio_color;
    std::uint8_t radio_bold_color;
    std::uint8_t radio_focus_color;
    std::uint8_t help_text_color;
    std::uint8_t help_link_color;
    std::uint8_t shadow_color;
};
static_assert(sizeof(color_table) == 25);
extern color_table color_data;

extern std::string help_file;    // the program's help file
extern int insert_status;        // 1 insert (underline cursor), 0 overtype (block)

// adapter 0 monochrome, 1 colour, 2 colour when the terminal has it; opens the terminal first.
void init_pcua(int adapter);
// Gives the terminal back as the program found it; the last call on the kit.
void close_pcua();

// ---- drawing --------------------------------------------------------------------------
void put_char(int y, int x, std::uint8_t ch, std::uint8_t attr);
// mode 1 characters only, 2 attributes only, 3 both.
void put_area(int y, int x, int height, int width, int mode, std::uint8_t ch, std::uint8_t attr);
void put_text(int y, int x, std::string_view text, std::uint8_t attr1, std::uint8_t attr2);
// Centres text (without its '|') in the width columns from x.
void center_text(int y, int x, int width, std::string_view text, std::uint8_t attr1,
                 std::uint8_t attr2);
int text_length(std::string_view text);  // '|' not counted
// style 1 single, 2 double, 3 single with double right and bottom sides.
void put_box(int y, int x, int height, int width, int style, std::uint8_t attr);
void clear_screen();

// A saved rectangle of cells; released by going out of scope.
struct screen_save {
    int y = 0, x = 0, height = 0, width = 0;
    std::vector<screen_element> cells;
};
screen_save get_screen(int y, int x, int height, int width);
void put_screen(const screen_save& saved);

// ---- the mouse ------------------------------------------------------------------------
// A click does what the keys of the element under it do: my_getch turns each mouse event it
// reads into those keys and hands them out one by one, so every key loop sees keys only.
// Each open box has a layer of areas that answer clicks, and a click looks at the top layer
// alone. The kit's controls register where they are drawn; the key loop that runs them says
// how the focus reaches a control (reach) and which key a button stands for (stands_for).
// Reaching a control takes the keys the operator would press (Tab, Shift-Tab, an Alt letter),
// so every check a field makes on the way is made as those keys make it. A box opened while
// clicked keys are still to come (a check's error box) drops them; a double click is dropped
// when a box opened or closed since its first press.
using click_keys = std::vector<std::uint16_t>;
// The keys a mouse event on an area stands for (none: it does nothing).
using click_action = std::function<click_keys(const mouse_event&)>;

enum class click_outside {
    nothing,        // a modal box: a click on none of its areas gives the layer's outside keys;
                    // without outside keys and with no area on the key line (row 24), it
                    // lends that row to the layer below, whose key line it shows
    falls_through,  // the layer below takes a click this one holds no area for (a pull-down)
    any_press,      // a box that waits for any key: a press anywhere is one (my_getch
                    // returns key_mouse for it); a wheel turn is none
};

// One box's layer, on top while it lives. Areas registered while it is the top layer, and
// those of the controls of its dialog, belong to it and go with it.
class click_layer {
public:
    explicit click_layer(click_outside outside = click_outside::nothing,
                         click_keys outside_keys = {});
    ~click_layer();
    click_layer(const click_layer&) = delete;
    click_layer& operator=(const click_layer&) = delete;
    int id() const { return id_; }

private:
    int id_;
};

// What a control's areas are registered under: they are forgotten when it goes.
class click_owner {
public:
    click_owner() = default;
    ~click_owner();
    click_owner(const click_owner&) = delete;
    click_owner& operator=(const click_owner&) = delete;
};

// An area of the top layer; the last one registered over a cell takes its clicks.
void on_click(int y, int x, int height, int width, click_action action);
// An area whose press (and double click) gives these keys.
void on_click_keys(int y, int x, int height, int width, click_keys keys);
// The items of a key line as put_text draws it on row y: each '|'-marked key with the words
// after it (up to two blanks, a '\xB3' or the next key) gives the key of the same place in keys.
void on_key_line(int y, std::string_view text, const click_keys& keys);
// The shortest way round a ring of count places by Tab (forward) or Shift-Tab, places from 1.
click_keys focus_steps(int from, int to, int count);

// ---- windows --------------------------------------------------------------------------
struct window_rec {
    int y, x, height, width;
    std::uint8_t border, title_attr, fill;
    std::string title;
    int centred, style, keep, shadow;
    screen_save under;  // what the window (and its shadow) covered, when keep is 0
};
using window_handle = std::unique_ptr<window_rec>;
// keep 0: what the window covers is saved and restored by remove_window; keep 1: nothing is
// saved and the drawing stays. The title is drawn in title_attr ('|' in it switches to
// border) on the top line; a centred one starts at column x + (width - length) / 2 and,
// when wider than the window, runs on to the screen's edges.
window_handle create_window(int y, int x, int height, int width, std::uint8_t border,
                            std::uint8_t title_attr, std::uint8_t fill, std::string_view title,
                            int centred, int style, int keep, int shadow);
void remove_window(window_handle& w);

// ---- dialogs --------------------------------------------------------------------------
struct dialog_rec {
    window_handle window;
    int y, x, height, width;
    std::vector<std::uint16_t> keys;           // this dialog's critical keys
    std::vector<std::uint16_t> previous_keys;  // restored on removal
    std::uint16_t saved_shape;
    int saved_row, saved_col;
    click_layer clicks;  // a modal box: a click outside its controls and areas does nothing
};
using dialog_handle = std::unique_ptr<dialog_rec>;
// A shadowed style-3 window in the menu colours, titled in the centre, that installs its
// critical key list and sets the cursor from insert_status.
dialog_handle create_dialog(int y, int x, int height, int width, std::string_view title,
                            const std::uint16_t* keys, int count);
// Restores the previous critical key list and the cursor.
void remove_dialog(dialog_handle& d);
void put_dialog(const dialog_handle& d, int y, int x, std::string_view text);
void printf_dialog(const dialog_handle& d, int y, int x, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The critical key list now in force (the last dialog's).
const std::vector<std::uint16_t>& critical_keys();
bool is_critical(std::uint16_t key);

// ---- list box -------------------------------------------------------------------------
struct list_rec {
    const dialog_rec* dialog;
    int y, x, height, width;  // screen position of the box
    std::function<std::string_view(int)> row;  // row text by index from 0
    int count;
    int* first;     // first visible row, from 1
    int* selected;  // selected row, from 1
    std::string search;
    int own_first = 1, own_selected = 1;  // used when the caller passes no variables
    // A click on a row selects it (Up or Down), the scroll bar's arrows move one row, its
    // track a page (PgUp, PgDn), the wheel three rows. open_key (when not 0) follows a double
    // click on a row, and a click on the selected row when opens_on_click.
    std::function<click_keys()> reach;
    std::uint16_t open_key = 0;
    bool opens_on_click = false;
    click_owner clicks;
};
using list_handle = std::unique_ptr<list_rec>;
list_handle create_list(const dialog_handle& d, int y, int x, int height, int width,
                        std::function<std::string_view(int)> rows, int count, int* first,
                        int* selected, const char* search);
// Moves with Up, Down, PgUp, PgDn, Home, End and a typed prefix; returns the critical key
// that ended it. Every other key is swallowed.
std::uint16_t dialog_list(list_handle& l);
void remove_list(list_handle& l);

// ---- string field ---------------------------------------------------------------------
struct history_record {
    int count = 0;
    int max_strlen = 0;
    std::vector<std::string> list;
};
struct string_rec {
    const dialog_rec* dialog;
    int y, x;        // screen position of the first cell
    int view_size;   // cells shown
    char* field;     // the text edited in place
    int field_size;  // its capacity in characters
    history_record* history;
    void (*down_handler)();
    std::function<click_keys()> reach;  // a click on the field gives these keys
    click_owner clicks;
};
using string_handle = std::unique_ptr<string_rec>;
string_handle create_string(const dialog_handle& d, int y, int x, int view_size, char* buffer,
                            int field_size, history_record* history, void (*down_handler)());
void put_string(const string_handle& s);  // redraws from the buffer, normal field look
// The kit's own entry: typed characters, Home, End, Left, Right, Backspace, Del and Ins (which
// switches insert_status and the cursor shape) edit the text, which scrolls within the view;
// Down calls down_handler when there is one. Returns the key that ended it: Tab, Shift-Tab,
// Enter (the keypad's too, as key_enter), Esc or a critical key. Other keys are swallowed.
std::uint16_t dialog_string(string_handle& s);
void remove_string(string_handle& s);

// ---- buttons --------------------------------------------------------------------------
struct button_rec {
    const dialog_rec* dialog;
    int y, x;  // screen position
    std::string label;
    // A click presses it: stands_for when not 0, else reach and then Space.
    std::function<click_keys()> reach;
    std::uint16_t stands_for = 0;
    click_owner clicks;
};
using button_handle = std::unique_ptr<button_rec>;
button_handle create_button(const dialog_handle& d, int y, int x, std::string_view label);
// key_space when pressed (Space, Enter, keypad Enter); arrows and critical keys unchanged;
// a plain letter counts as its Alt key.
std::uint16_t dialog_button(button_handle& b);
void remove_button(button_handle& b);

// ---- radio sets -----------------------------------------------------------------------
struct radio_handle {
    int y, x;  // relative to the radio set
    const char* text;
};
struct radioset_rec {
    const dialog_rec* dialog;
    int y, x, height, width;  // screen position of the set's area
    std::vector<radio_handle> choices;
    int* selected;  // from 1
    int own_selected = 1;  // used when the caller passes no variable
    std::function<click_keys()> reach;  // then a click on a choice moves to it (Up, Down)
    click_owner clicks;
};
using radioset_handle = std::unique_ptr<radioset_rec>;
radioset_handle create_radioset(const dialog_handle& d, int y, int x, int height, int width,
                                const radio_handle* choices, int count, int* selected);
// Space and the arrows move the choice, a plain letter counts as its Alt key; returns the
// critical key that ended it.
std::uint16_t dialog_radioset(radioset_handle& r);
void remove_radioset(radioset_handle& r);

// ---- panels ---------------------------------------------------------------------------
// The most characters a message panel shows ('|' not counted); the rest is cut.
constexpr int message_limit = 68;
// Yes, No and Help; non-zero only for Yes. The message is cut at message_limit characters.
int confirmation_panel(int row, std::string_view message);
// The message with "<Press ANY key to continue>"; waits for any key.
void error_panel(std::string_view message);
// Without an open terminal the error box is a line on standard error: "NAME: MESSAGE" when
// a program sets its name here, else the message alone; the line is never cut.
extern std::string error_program_name;
// What the error boxes are about while it is set (axt-cli's radio port): on standard error a
// line names it after the program's name unless the line names it already.
extern std::string error_subject;
// The line with error_subject before it, as standard error shows an error box (the line as it
// is when no subject is set or the line names it already); a program's own messages about
// the subject take it from here too.
std::string about_error_subject(std::string_view line);
// Called with the message of every error box as it is shown (or written on standard error),
// while a program that records what went wrong sets it; nothing is called when null.
extern void (*error_observer)(std::string_view message);
// The same box with one row for each line, each cut as a message is.
void error_panel_lines(const std::vector<std::string>& lines);
// File name field (Down opens the history), current folder, folders and matching files,
// OK, Cancel, Help. Returns key_esc when cancelled, leaving name and pattern as they were.
std::uint16_t file_panel(const char* title, int first_item, char* name, char* pattern,
                         history_record* history, int extra_button, const char* label);

// ---- help -----------------------------------------------------------------------------
// link: [FILE^]CHAPTER[%TEXT]; empty means chapter "*" of help_file.
void help_system(std::string_view link);

// ---- errors ---------------------------------------------------------------------------
void cerror_panel();  // installs the handling that restores the terminal on signals
[[noreturn]] void pcua_assertfail(const char* library, const char* module, int line);

// ---- keys and cursor ------------------------------------------------------------------
int is_member(std::uint16_t key, const std::uint16_t* list, int count);  // place from 1, or 0
int my_wherey();
int my_wherex();
void my_gotoyx(int y, int x);
std::uint16_t my_getcursor();
void my_setcursor(std::uint16_t shape);  // cursor_hidden hides
std::uint16_t my_getch();
std::uint16_t my_getch_at(int y, int x);
std::uint16_t toalt(std::uint16_t key);  // a letter or digit key to its Alt word
// Sets the cursor shape from insert_status (underline for insert, block for overtype).
void set_insert_cursor();
