// The channel table and its row texts, the frequency and offset rules, and the two commands
// that change one channel from the keyboard: the edit panel and blanking.
#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/str_ada.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/term/keys.h"

namespace axt {

// Until new_channel_list or a load fills it, the rows are all NUL, and holds_channel takes a NUL
// at position 10 for a channel. The table must therefore be filled before it is asked about its
// rows.
std::array<channel_row, channel_count> channel_list{};
// A tone_select is an index into this table plus one. The texts are five characters wide, leading
// blank included, because split_channel compares them with the five characters of a row's tone
// column.
const std::array<const char*, 50> tone_list{
    " 67.0", " 69.3", " 71.9", " 74.4", " 77.0", " 79.7", " 82.5", " 85.4", " 88.5", " 91.5",
    " 94.8", " 97.4", "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};

// The results of the latest convert_frequency and convert_offset, the fractions in units of 100 Hz
// (0 to 9999). They are shared by all callers, so read them before another conversion or field
// check runs.
std::uint16_t fmhz, fkhz, omhz, okhz;
// '-' lowers the transmit frequency; '+' and the blank of a zero offset both count as upward.
char osign = '+';

namespace {

// Row layouts; "\xB3" is the code page 437 vertical line between the columns.
constexpr const char* blank_row_format =
    "  %3.3d   \xB3           \xB3          \xB3       \xB3      ";
// The widths fix the positions split_channel reads: frequency at 10 with its suffix at 16, offset
// at 22 with its suffix at 28, CTCSS at 33, tone at 41, 46 characters in all. A changed width must
// be followed there and in holds_channel.
constexpr const char* filled_row_format =
    "  %3.3d   \xB3 %6.6s%2.2s  \xB3 %6.6s%2.2s \xB3 %-5.5s \xB3 %5.5s";

// The last two digits of a frequency or offset; a select value is the index here plus one, so "50"
// is 3.
constexpr std::array<std::string_view, 4> suffix_texts{"00", "25", "50", "75"};

// A row as the steps of split_channel read it: always 46 characters, a shorter text padded
// with blanks, so a short line from a damaged source is never read past its end.
using row_text = std::array<char, row_length>;

row_text padded_row(const char* channel) {
    row_text row;
    row.fill(' ');
    // The search for the NUL stops at row_length, so a text without one is not read past its 46th
    // character; a longer text is cut there.
    const std::size_t length = strnlen(channel, row_length);
    std::copy_n(channel, length, row.begin());
    return row;
}

std::string_view row_part(const row_text& row, std::size_t pos, std::size_t len) {
    // The view points into the row and must not outlive it.
    return std::string_view(row.data() + pos, len);
}

void take_suffix(std::string_view suffix, int& select) {
    const auto found = std::find(suffix_texts.begin(), suffix_texts.end(), suffix);
    // An unknown suffix leaves select as the caller set it, so the caller's starting value serves
    // as the default.
    if (found != suffix_texts.end()) select = static_cast<int>(found - suffix_texts.begin()) + 1;
}

const char* suffix_text(int select) {
    static constexpr std::array<const char*, 4> texts{"00", "25", "50", "75"};
    return select >= 1 && select <= 4 ? texts[static_cast<std::size_t>(select - 1)] : "??";
}

// These are the texts split_channel looks for when it reads a row back, so the two must change
// together.
const char* ctcss_text(int select) {
    switch (select) {
        case 1: return "None";
        case 2: return "Tone";
        case 3: return "T/TSQ";
        default: return "?????";
    }
}

const char* tone_text(int ctcss_select, int tone_select) {
    // Without CTCSS the chosen tone is not stored: a row saved with ctcss_select 1 and tone_select
    // 12 comes back from split_channel with tone_select 1.
    if (ctcss_select == 1) return "None ";
    // Outside 1..50 the caller broke its contract; show that rather than read past the table.
    if (tone_select < 1 || tone_select > static_cast<int>(tone_list.size())) return "?????";
    return tone_list[static_cast<std::size_t>(tone_select - 1)];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The integer part of a frequency or offset text: at most max_value / 10 before each digit
// is added, so leading zeros are free and significant digits are limited.
bool convert_integer(const char*& p, std::uint16_t& value, unsigned max_value) {
    while (*p != '\0' && *p != '.') {
        // With a limit of 999 a value of 99 may take another digit (990 is within it), while 100
        // may not (1000 is over). The value thus stays within the limit and cannot overflow 16
        // bits. It must be zero on entry. A text with no digit before the stop passes as 0.
        if (value * 10u > max_value) return false;
        if (!is_digit(*p)) return false;
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
        ++p;
    }
    return true;
}

// The full stop, if there, and exactly four fraction digits; what follows is not examined.
bool convert_fraction(const char* p, std::uint16_t& value) {
    // convert_integer stops at a full stop or at the NUL. At the NUL the first digit test below
    // fails, so "145" is refused, and a short fraction such as "145.62" ends the same way without
    // reading on.
    if (*p == '.') ++p;
    unsigned kpos = 1000;
    for (int i = 0; i < 4; ++i, ++p, kpos /= 10) {
        if (!is_digit(*p)) return false;
        // The digits are weighted 1000, 100, 10 and 1: ".6250" adds up to 6000 + 200 + 50 + 0 =
        // 6250.
        value = static_cast<std::uint16_t>(value + static_cast<unsigned>(*p - '0') * kpos);
    }
    return true;
}

// The slots are fixed 47-byte buffers, so replacing a row needs no allocation and can
// never leave a slot without a row.
void write_blank_row(int number) {
    format_blank_row(channel_list[static_cast<std::size_t>(number)].data(), number);
}

// Puts a normalised 8-character text into a caller's 9-byte buffer. The checks before it
// bound the numbers, so the text always fits; the wider scratch buffer only keeps the
// formatting provably in bounds.
void copy_value(char* formatted, const std::array<char, 32>& text) {
    std::copy_n(text.data(), 8, formatted);
    formatted[8] = '\0';
}

// A field check's result for the operator: its message in the error box, 0; or 1.
int shown(const char* fault) {
    // Null is the pass here: the fault functions return a message or nothing. Keeping the box out
    // of them lets the rules be used without a screen.
    if (fault == nullptr) return 1;
    error_panel(fault);
    return 0;
}

}  // namespace

// ---- the table ------------------------------------------------------------------------

void format_blank_row(char* channel, int number) {
    // The buffer must hold row_length + 1 characters; the text fills it exactly for numbers of up
    // to three digits.
    std::snprintf(channel, row_length + 1, blank_row_format, number);
}

void new_channel_list() {
    for (int n = 0; n < channel_count; ++n) write_blank_row(n);
    // A table of blank rows has nothing to lose, so it counts as saved.
    is_saved = 1;
}

int is_filled_row(int number) {
    // The range is tested before the row is touched, so a number outside the table simply answers
    // 0.
    return number >= 0 && number < channel_count && holds_channel(channel_list[number]) ? 1 : 0;
}

int is_blank_channel_list() {
    return std::none_of(channel_list.begin(), channel_list.end(), holds_channel) ? 1 : 0;
}

void split_channel(const char* channel, char* frequency, int& frequency_select, char* offset,
                   int& offset_select, int& ctcss_select, int& tone_select) {
    // Every output is written only when its column is recognised; otherwise it keeps what the
    // caller put there. Callers must therefore initialise all six, and edit_channel relies on this
    // for the defaults of a blank row. The two text buffers need nine characters.
    const row_text row = padded_row(channel);
    if (row[10] != ' ') {
        std::copy_n(row.data() + 10, 8, frequency);
        frequency[8] = '\0';
    }
    // The suffix is also the end of the frequency text at 10 to 17: "145.6250" is copied whole,
    // and its "50" sets frequency_select to 3.
    take_suffix(row_part(row, 16, 2), frequency_select);
    // Position 22 holds the sign, a blank for a zero offset.
    if (row[23] != ' ') {
        std::copy_n(row.data() + 22, 8, offset);
        offset[8] = '\0';
    }
    take_suffix(row_part(row, 28, 2), offset_select);

    if (row_part(row, 33, 4) == "None") ctcss_select = 1;
    else if (row_part(row, 33, 4) == "Tone") ctcss_select = 2;
    else if (row_part(row, 33, 5) == "T/TSQ") ctcss_select = 3;

    // "None" is no entry of tone_list, so it is mapped to the first tone to keep tone_select a
    // valid choice for the edit panel.
    if (row_part(row, 41, 4) == "None") {
        tone_select = 1;
        return;
    }
    const std::string_view tone = row_part(row, 41, 5);
    for (std::size_t i = 0; i < tone_list.size(); ++i) {
        // The leading blank takes part in the comparison, so "67.0" shifted one place to the left
        // does not match " 67.0".
        if (tone == tone_list[i]) {
            tone_select = static_cast<int>(i) + 1;
            return;
        }
    }
}

void merge_channel(char* channel, int number, const char* frequency, int frequency_select,
                   const char* offset, int offset_select, int ctcss_select, int tone_select) {
    // Six characters are taken from each text and the last two come from its select value.
    // "145.6250" with frequency_select 3 gives "145.62" and "50"; a select value that disagrees
    // with its text would change the frequency in the row.
    std::snprintf(channel, row_length + 1, filled_row_format, number, frequency,
                  suffix_text(frequency_select), offset, suffix_text(offset_select),
                  ctcss_text(ctcss_select), tone_text(ctcss_select, tone_select));
}

// ---- frequency, offset and combination rules ------------------------------------------

int is_valid_frequency(std::uint16_t mhz, std::uint16_t khz) {
    if (mhz < 10 || mhz > 999 || khz > 9999) return 0;
    // The fraction is in 100 Hz, so this admits steps of 12.5 kHz and of 5 kHz: 6375 is 51 times
    // 125 and passes, 6275 is a multiple of neither. Multiples of 125 or 50 end in 00, 25, 50 or
    // 75, which is why four suffixes are enough.
    return khz % 125 == 0 || khz % 50 == 0 ? 1 : 0;
}

int convert_frequency(const char* frequency) {
    // Cleared first because the digit steps add to what is there. After a failure the two hold the
    // part read so far, not the previous frequency.
    fmhz = 0;
    fkhz = 0;
    const char* p = frequency;
    if (!convert_integer(p, fmhz, 999)) return 0;
    return convert_fraction(p, fkhz) ? 1 : 0;
}

int convert_offset(const char* offset) {
    omhz = 0;
    okhz = 0;
    osign = '+';
    const char* p = offset;
    // The sign may be left out and then counts as '+'. A leading blank is kept as the sign, which
    // the other rules treat as upward.
    if (*p == ' ' || *p == '-' || *p == '+') osign = *p++;
    if (!convert_integer(p, omhz, 99)) return 0;
    return convert_fraction(p, okhz) ? 1 : 0;
}

int validate_both(std::uint16_t frq_mhz, std::uint16_t frq_khz, char offset_sign,
                  std::uint16_t off_mhz, std::uint16_t off_khz) {
    // With no offset the transmit frequency equals the receive frequency, which the callers check
    // on their own.
    if (off_mhz == 0 && off_khz == 0) return 1;
    // Unsigned 16-bit on purpose: a transmit frequency below zero wraps and fails the range.
    if (offset_sign == '-') {
        // Borrows one MHz: 145.0000 less 0.6000 becomes 144 and 10000, then 144.4000. For 10.0000
        // less 15.0000 the MHz wrap to 65531, far above the limit of 999.
        if (frq_khz < off_khz) {
            frq_mhz = static_cast<std::uint16_t>(frq_mhz - 1);
            frq_khz = static_cast<std::uint16_t>(frq_khz + 10000);
        }
        frq_mhz = static_cast<std::uint16_t>(frq_mhz - off_mhz);
        frq_khz = static_cast<std::uint16_t>(frq_khz - off_khz);
    } else {
        frq_khz = static_cast<std::uint16_t>(frq_khz + off_khz);
        // Carries one MHz: 145.9900 plus 0.6000 gives a fraction of 15900, which becomes 5900 with
        // 146 MHz. Two fractions add up to at most 19998, so the 16 bits hold the sum.
        if (frq_khz > 9999) {
            frq_khz = static_cast<std::uint16_t>(frq_khz - 10000);
            frq_mhz = static_cast<std::uint16_t>(frq_mhz + 1);
        }
        frq_mhz = static_cast<std::uint16_t>(frq_mhz + off_mhz);
    }
    return is_valid_frequency(frq_mhz, frq_khz);
}

const char* frequency_fault(const char* frequency, const char* offset, char* formatted) {
    if (!convert_frequency(frequency)) return frequency_form_message;
    if (!is_valid_frequency(fmhz, fkhz)) return frequency_range_message;
    // The result is not examined because the offset's form is offset_fault's concern, and its
    // message belongs to that field. The call is needed for omhz, okhz and osign, which the
    // combination check reads.
    convert_offset(offset);
    if (!validate_both(fmhz, fkhz, osign, omhz, okhz)) return combination_message;
    std::array<char, 32> text{};
    // Pads the MHz to three digits, so "45.5000" becomes "045.5000" and fills the fixed frequency
    // column. formatted is written on success alone; a fault leaves it untouched.
    std::snprintf(text.data(), text.size(), "%3.3u.%4.4u", unsigned{fmhz}, unsigned{fkhz});
    copy_value(formatted, text);
    return nullptr;
}

const char* offset_fault(const char* frequency, const char* offset, char* formatted) {
    if (!convert_offset(offset)) return offset_form_message;
    // The limit is on whole MHz, so 15.9999 still passes and 16.0000 does not.
    if (omhz > 15 || okhz > 9999) return offset_range_message;
    // A zero offset loses its sign, so "-0.0000" is stored as " 00.0000" and equal offsets have
    // equal texts.
    if (omhz == 0 && okhz == 0) osign = ' ';
    // Refreshes fmhz and fkhz from the frequency field; the shared values may stem from some other
    // conversion.
    convert_frequency(frequency);
    if (!validate_both(fmhz, fkhz, osign, omhz, okhz)) return combination_message;
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%c%2.2u.%4.4u", osign, unsigned{omhz},
                  unsigned{okhz});
    copy_value(formatted, text);
    return nullptr;
}

int validate_frequency(const char* frequency, const char* offset, char* formatted) {
    return shown(frequency_fault(frequency, offset, formatted));
}

int validate_offset(const char* frequency, const char* offset, char* formatted) {
    return shown(offset_fault(frequency, offset, formatted));
}

// ---- the channel edit panel -----------------------------------------------------------

namespace {

constexpr std::uint16_t key_alt_f = alt_key('F'), key_alt_o = alt_key('O'),
                        key_alt_n = alt_key('N'), key_alt_t = alt_key('T'),
                        key_alt_s = alt_key('S');

// channel_panel has a case for each of these keys; a key added here needs one there too.
constexpr std::array<std::uint16_t, 10> key_list{key_f1,     key_enter, key_esc,   key_tab,
                                                 key_shift_tab, key_alt_f, key_alt_o, key_alt_n,
                                                 key_alt_t,  key_alt_s};
// Keys that leave a field without its check.
constexpr std::array<std::uint16_t, 3> frequency_skips{key_f1, key_esc, key_alt_f};
// With F1 or Alt-O the focus comes back to this same field, and Esc drops the edit, so an
// unchecked text cannot be carried to another field or accepted. The frequency field's list works
// the same way with Alt-F.
constexpr std::array<std::uint16_t, 3> offset_skips{key_f1, key_esc, key_alt_o};

// The order gives the values of ctcss_select: 1 none, 2 tone, 3 tone squelch, as ctcss_text and
// the Alt letters use them.
constexpr std::array<radio_handle, 3> ctcss_radio{{
    {1, 1, "|N|one"},
    {2, 1, "|T|one"},
    {3, 1, "Tone / Tone |S|quelch"},
}};

// The order is the order of the Tabs. The three buttons must stay last and together, since the
// arrows cycle from ok_item to help_item and Tab wraps after help_item.
enum item : int { frequency_item = 1, offset_item, ctcss_item, tone_item, ok_item, cancel_item,
                  help_item };

constexpr std::string_view panel_key_line =
    " |F1| Help  |Tab| Next Field  |Shift-Tab| Previous Field";

bool is_up_or_left(std::uint16_t key) { return is_up(key) || is_left(key); }
bool is_right_or_down(std::uint16_t key) { return is_right(key) || is_down(key); }

bool is_channel_number(int number) { return number >= 0 && number < channel_count; }

channel_row& row_of(int number) { return channel_list[static_cast<std::size_t>(number)]; }


// The tone list is given the address of tone_start, so this object must stay in place from
// open_panel until close_panel.
struct channel_panel_state {
    dialog_handle panel;
    string_handle frequency_handle, offset_handle;
    radioset_handle ctcss_rset;
    list_handle tone_handle;
    int tone_start = 1;
    button_handle ok, cancel, help;
    screen_save status_line;
};

using validation = int (*)(const char*, const char*, char*);

// Runs one string field until it is left with a text that passes its check, or by one of
// the keys that skip the check. The text checked stays in the field while it fails.
std::uint16_t run_field(string_handle& field, const std::array<std::uint16_t, 3>& skips,
                        validation check, const char* frequency, const char* offset,
                        char* value) {
    for (;;) {
        const std::uint16_t key = dialog_string_ada(field);
        if (is_member(key, skips.data(), static_cast<int>(skips.size()))) return key;
        // The check reads the very buffer that value points to, so the normalised text is built
        // apart and copied over once it has passed. put_string then shows it, for instance
        // "45.5000" turned into "045.5000".
        std::array<char, 9> formatted{};
        if (check(frequency, offset, formatted.data())) {
            std::copy(formatted.begin(), formatted.end(), value);
            put_string(field);
            return key;
        }
    }
}

void open_panel(channel_panel_state& p, const char* title, char* frequency, char* offset,
                int& ctcss_select, int& tone_select) {
    // The controls are given the caller's own buffers and select variables, so these must outlive
    // the panel.
    p.panel = create_dialog(14, 14, 9, 51, title, key_list.data(),
                            static_cast<int>(key_list.size()));
    put_dialog(p.panel, 1, 1, "|F|requency:");
    p.frequency_handle = create_string(p.panel, 1, 12, 8, frequency, 8, nullptr, nullptr);
    put_dialog(p.panel, 2, 1, "|O|ffset:");
    p.offset_handle = create_string(p.panel, 2, 12, 8, offset, 8, nullptr, nullptr);
    put_dialog(p.panel, 4, 1, "CTCSS:");
    p.ctcss_rset = create_radioset(p.panel, 5, 3, 3, 23, ctcss_radio.data(),
                                   static_cast<int>(ctcss_radio.size()), &ctcss_select);
    p.tone_handle = create_list(
        p.panel, 4, 28, 4, 7,
        [](int i) -> std::string_view {
            return i >= 0 && i < static_cast<int>(tone_list.size())
                       ? tone_list[static_cast<std::size_t>(i)]
                       : "";
        },
        static_cast<int>(tone_list.size()), &p.tone_start, &tone_select, nullptr);
    p.ok = create_button(p.panel, 2, 37, "OK|<ENTER>|");
    p.cancel = create_button(p.panel, 4, 37, "Cancel|<ESC>|");
    p.help = create_button(p.panel, 6, 37, "Help|<F1>|");

    // The bottom line is saved before the key help is drawn over it; close_panel puts it back.
    p.status_line = get_screen(24, 0, 1, 80);
    put_area(24, 0, 1, 80, 3, ' ', color_data.menu_text_color);
    put_text(24, 0, panel_key_line, color_data.menu_text_color, color_data.menu_bold_color);
    on_key_line(24, panel_key_line, {key_f1, key_tab, key_shift_tab});
}

void close_panel(channel_panel_state& p) {
    // Takes things down in the reverse order of open_panel, so the controls are gone before the
    // panel that holds them.
    put_screen(p.status_line);
    p.status_line = {};
    remove_button(p.help);
    remove_button(p.cancel);
    remove_button(p.ok);
    remove_list(p.tone_handle);
    remove_radioset(p.ctcss_rset);
    remove_string(p.offset_handle);
    remove_string(p.frequency_handle);
    remove_dialog(p.panel);
}

std::uint16_t press_as(std::uint16_t key, std::uint16_t pressed) {
    // Space on a focused button counts as the key that button stands for. Other keys, such as Tab
    // and the arrows, pass through to move the focus.
    return key == key_space ? pressed : key;
}

}  // namespace

int suffix_select(const char* text) {
    const std::string_view t(text);
    if (t.size() < 6) return 5;
    // Everything from the seventh character on must be a known suffix: "145.6250" yields "50" and
    // so 3. A text of six or seven characters, or of more than eight, yields 5. The length test
    // before it keeps substr from throwing.
    const auto found = std::find(suffix_texts.begin(), suffix_texts.end(), t.substr(6));
    return found == suffix_texts.end() ? 5 : static_cast<int>(found - suffix_texts.begin()) + 1;
}

int channel_panel(int number, char* frequency, int& frequency_select, char* offset,
                  int& offset_select, int& ctcss_select, int& tone_select) {
    channel_panel_state p;
    // Scrolls the list so that the current tone is in view: tone 10 starts it at 7 and so stands
    // fourth, while tones 1 to 4 start it at 1.
    p.tone_start = tone_select > 4 ? tone_select - 3 : 1;
    std::array<char, 20> title{};
    std::snprintf(title.data(), title.size(), "Channel Number: %3.3d", number);
    open_panel(p, title.data(), frequency, offset, ctcss_select, tone_select);

    int dialog_item = frequency_item;
    // A click on a field takes its Alt letter, on the radio buttons or the tone list the Tabs
    // that reach them, on a button the key it stands for.
    p.frequency_handle->reach = [&dialog_item] {
        return dialog_item == frequency_item ? click_keys{} : click_keys{key_alt_f};
    };
    p.offset_handle->reach = [&dialog_item] {
        return dialog_item == offset_item ? click_keys{} : click_keys{key_alt_o};
    };
    p.ctcss_rset->reach = [&dialog_item] { return focus_steps(dialog_item, ctcss_item, help_item); };
    p.tone_handle->reach = [&dialog_item] { return focus_steps(dialog_item, tone_item, help_item); };
    p.ok->stands_for = key_enter;
    p.cancel->stands_for = key_esc;
    p.help->stands_for = key_f1;
    bool is_done = false;
    std::uint16_t key_pressed = 0;
    while (!is_done) {
        switch (dialog_item) {
            case frequency_item:
                key_pressed = run_field(p.frequency_handle, frequency_skips, validate_frequency,
                                        frequency, offset, frequency);
                break;
            case offset_item:
                key_pressed = run_field(p.offset_handle, offset_skips, validate_offset,
                                        frequency, offset, offset);
                break;
            case ctcss_item: key_pressed = dialog_radioset(p.ctcss_rset); break;
            case tone_item: key_pressed = dialog_list(p.tone_handle); break;
            case ok_item: key_pressed = press_as(dialog_button(p.ok), key_enter); break;
            case cancel_item: key_pressed = press_as(dialog_button(p.cancel), key_esc); break;
            default: key_pressed = press_as(dialog_button(p.help), key_f1); break;
        }
        switch (key_pressed) {
            case key_esc:
            case key_enter: is_done = true; break;
            // The items count from 1, so the remainder is taken before adding: item 3 leads to 4,
            // and item 7 gives 0 + 1, back to the frequency.
            case key_tab: dialog_item = dialog_item % help_item + 1; break;
            case key_shift_tab:
                dialog_item = dialog_item == frequency_item ? help_item : dialog_item - 1;
                break;
            case key_alt_f: dialog_item = frequency_item; break;
            case key_alt_o: dialog_item = offset_item; break;
            // The three CTCSS letters choose the value and move the focus at once, from whichever
            // item is current. From a text field they arrive here after its check has passed.
            case key_alt_n: ctcss_select = 1; dialog_item = ctcss_item; break;
            case key_alt_t: ctcss_select = 2; dialog_item = ctcss_item; break;
            case key_alt_s: ctcss_select = 3; dialog_item = ctcss_item; break;
            case key_f1: help_system("CHANNEL_EDIT"); break;
            default:
                // Arrows come only from the buttons: they cycle among the three.
                if (is_up_or_left(key_pressed)) {
                    if (--dialog_item < ok_item) dialog_item = help_item;
                } else if (is_right_or_down(key_pressed)) {
                    if (++dialog_item > help_item) dialog_item = ok_item;
                }
                break;
        }
    }
    close_panel(p);
    // Taken from the texts as they stand after editing, so that merge_channel puts the right last
    // two digits into the row.
    frequency_select = suffix_select(frequency);
    offset_select = suffix_select(offset);
    // The caller's variables have been edited in place even when this is 0, so a caller must pass
    // copies it can throw away.
    return key_pressed == key_enter ? 1 : 0;
}

void edit_channel(int number) {
    if (!is_channel_number(number)) return;
    // What the panel shows for a blank channel: split_channel finds nothing in such a row and
    // leaves these texts and the select values of 1 standing. For a filled row they are
    // overwritten.
    std::array<char, 9> frequency{"040.0000"};
    std::array<char, 9> offset{" 00.0000"};
    int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
    split_channel(row_of(number).data(), frequency.data(), frequency_select, offset.data(),
                  offset_select, ctcss_select, tone_select);
    if (!channel_panel(number, frequency.data(), frequency_select, offset.data(), offset_select,
                       ctcss_select, tone_select))
        return;
    // The new row is put together apart and assigned whole. Leaving the panel with Esc returns
    // before this, so both the table and is_saved stay unchanged.
    channel_row row{};
    merge_channel(row.data(), number, frequency.data(), frequency_select, offset.data(),
                  offset_select, ctcss_select, tone_select);
    row_of(number) = row;
    is_saved = 0;
}

void blank_channel(int number) {
    // A row that is already blank is passed over without a question, and is_saved is not cleared
    // for a change that would be none.
    if (!is_channel_number(number) || !holds_channel(row_of(number))) return;
    if (!confirmation_panel(8, "Blank Channel?")) return;
    write_blank_row(number);
    is_saved = 0;
}

}  // namespace axt
