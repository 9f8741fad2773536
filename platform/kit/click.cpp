// The mouse: the layers of clickable areas of the open boxes, and the keys a click stands for.
#include "platform/kit/kit.h"
#include "platform/kit/kit_inner.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct layer_rec {
    int id;
    click_outside outside;
    click_keys outside_keys;
};

struct area_rec {
    int layer;
    const click_owner* owner;  // null: it lives as long as its layer
    int y, x, height, width;
    click_action action;

    bool holds(int row, int col) const {
        return row >= y && row < y + height && col >= x && col < x + width;
    }
};

struct click_state {
    std::vector<layer_rec> layers;  // the top one last
    std::vector<area_rec> areas;
    std::deque<std::uint16_t> clicked;  // keys of the last click still to be handed out
    int next_layer_id = 1;
    // Windows created and removed so far, and their count when the last press was taken.
    unsigned box_changes = 0;
    std::optional<unsigned> press_box_changes;
    ~click_state();
};
click_state state;
auto& layers = state.layers;
auto& areas = state.areas;
auto& clicked = state.clicked;
// Set when the state is gone at exit: the dialogs other files keep in globals may be
// destroyed after it, and then have nothing left to take their areas from.
bool state_gone = false;
click_state::~click_state() { state_gone = true; }

int top_layer() { return layers.empty() ? 0 : layers.back().id; }

constexpr int key_line_row = screen_rows - 1;

// A modal box that draws no key line of its own shows the one below it, whose clicks are
// then that box's to answer: the keys go to whatever reads them.
bool lends_key_line(const layer_rec& layer, int row) {
    if (row != key_line_row || layer.outside != click_outside::nothing ||
        !layer.outside_keys.empty())
        return false;
    return std::none_of(areas.begin(), areas.end(), [&](const area_rec& a) {
        return a.layer == layer.id && a.holds(row, a.x);
    });
}

// The keys of a click on the layer, or nullopt when it holds nothing for it and lets it
// through to the layer below.
std::optional<click_keys> keys_on_layer(const layer_rec& layer, const mouse_event& e,
                                        bool& any_key) {
    for (auto a = areas.rbegin(); a != areas.rend(); ++a)
        if (a->layer == layer.id && a->holds(e.row, e.col)) return a->action(e);
    if (lends_key_line(layer, e.row)) return std::nullopt;
    switch (layer.outside) {
        case click_outside::falls_through: return std::nullopt;
        case click_outside::any_press: any_key = e.presses(); return click_keys{};
        case click_outside::nothing: break;
    }
    return e.presses() ? layer.outside_keys : click_keys{};
}

}  // namespace

click_layer::click_layer(click_outside outside, click_keys outside_keys)
    : id_(state.next_layer_id++) {
    // A box that opens while a click's keys are still to come (a field's check failing on
    // the way to the control clicked) takes no more of them: they were meant for the box below.
    if (outside != click_outside::falls_through) clicked.clear();
    layers.push_back({id_, outside, std::move(outside_keys)});
}

click_layer::~click_layer() {
    if (state_gone) return;
    std::erase_if(areas, [this](const area_rec& a) { return a.layer == id_; });
    std::erase_if(layers, [this](const layer_rec& l) { return l.id == id_; });
}

click_owner::~click_owner() {
    if (state_gone) return;
    std::erase_if(areas, [this](const area_rec& a) { return a.owner == this; });
}

void on_click_in(int layer, const click_owner* owner, int y, int x, int height, int width,
                 click_action action) {
    if (height <= 0 || width <= 0 || !action) return;
    areas.push_back({layer, owner, y, x, height, width, std::move(action)});
}

int click_layer_of(const dialog_rec* d) { return d ? d->clicks.id() : top_layer(); }

void on_click(int y, int x, int height, int width, click_action action) {
    on_click_in(top_layer(), nullptr, y, x, height, width, std::move(action));
}

void on_click_keys(int y, int x, int height, int width, click_keys keys) {
    on_click(y, x, height, width, [keys = std::move(keys)](const mouse_event& e) {
        return e.presses() ? keys : click_keys{};
    });
}

void on_key_line(int y, std::string_view text, const click_keys& keys) {
    // The line as shown, and the column where each marked key begins.
    std::string shown;
    std::vector<int> starts;
    bool marked = false;
    for (char c : text) {
        if (c == '|') {
            marked = !marked;
            if (marked) starts.push_back(static_cast<int>(shown.size()));
            continue;
        }
        shown += c;
    }
    const int length = static_cast<int>(shown.size());
    for (std::size_t i = 0; i < starts.size() && i < keys.size(); ++i) {
        const int start = starts[i];
        const int limit = i + 1 < starts.size() ? starts[i + 1] : length;
        int end = start;  // one past the item's last cell
        for (int c = start; c < limit; ++c) {
            const auto at = static_cast<std::size_t>(c);
            if (shown[at] == '\xB3') break;
            if (shown[at] == ' ' && (c + 1 >= limit || shown[at + 1] == ' ')) break;
            if (shown[at] != ' ') end = c + 1;
        }
        on_click_keys(y, start, 1, end - start, {keys[i]});
    }
}

click_keys focus_steps(int from, int to, int count) {
    click_keys keys;
    if (count <= 0 || from == to) return keys;
    const int forward = ((to - from) % count + count) % count;
    if (forward <= count - forward)
        add_keys(keys, key_tab, forward);
    else
        add_keys(keys, key_shift_tab, count - forward);
    return keys;
}

void add_keys(click_keys& keys, std::uint16_t key, int n) {
    for (int i = 0; i < n; ++i) keys.push_back(key);
}

void note_box_change() { ++state.box_changes; }

std::optional<std::uint16_t> next_clicked_key() {
    if (clicked.empty()) return std::nullopt;
    const std::uint16_t key = clicked.front();
    clicked.pop_front();
    return key;
}

bool take_mouse_event(const mouse_event& e) {
    if (e.kind == mouse_kind::none) return false;
    if (e.kind == mouse_kind::double_click) {
        // The first press opened or closed a box: the second one was meant for what is gone.
        const bool same_boxes =
            state.press_box_changes && *state.press_box_changes == state.box_changes;
        state.press_box_changes.reset();
        if (!same_boxes) return false;
    } else if (e.kind == mouse_kind::press) {
        state.press_box_changes = state.box_changes;
    }
    bool any_key = false;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (auto keys = keys_on_layer(*layer, e, any_key)) {
            clicked.assign(keys->begin(), keys->end());
            return any_key;
        }
    }
    return false;
}
