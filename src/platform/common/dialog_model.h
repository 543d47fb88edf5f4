// The integer dialog without a window: the entry and its rules, the panel's layout and keypad, the
// typed keys by name, the keyboard's focus over the keys, and the queue of requests. A platform
// draws it and hands it presses, typed keys and focus keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing.h"
#include "core/focus.h"
#include "core/frame_input.h"
#include "core/geometry.h"

namespace corelyn {

// What the user has typed. The preset starts out selected, as in a text field that opens with its
// text marked: the first digit or minus replaces it and the first erase clears it.
class dialog_entry {
public:
    static constexpr int max_digits = 6;

    explicit dialog_entry(int preset);

    void digit(int d);
    // Turns the sign over; on the selected preset it starts a negative number.
    void minus();
    // Takes back the last character; on the selected preset it clears the entry.
    void erase();

    // OK needs at least one digit.
    bool can_confirm() const;
    // The number entered; only meaningful when can_confirm.
    int value() const;
    // As typed, with an ASCII minus.
    std::string const& text() const { return text_; }
    bool preset_selected() const { return selected_; }

private:
    int digit_count() const;

    std::string text_;
    bool selected_ = true;
};

enum class dialog_key { d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, minus, erase, ok, cancel };

// Carries out one key on an entry; returns whether the dialog ends, with its answer, or nothing.
struct dialog_outcome {
    bool confirmed;
    int number;
};
std::optional<dialog_outcome> apply(dialog_entry& entry, dialog_key key);

// The panel, in canvas units. The keypad and buttons stand at fixed places, so a press lands on
// the same key whatever the prompt's length; the prompt has room for five lines above the entry.
namespace dialog_layout {
inline constexpr rect card = rect_at(60, 150, 520, 680);
inline constexpr int prompt_top = 182;
inline constexpr int prompt_width = 456;
inline constexpr int prompt_max_lines = 5;
inline constexpr rect entry_field = rect_at(100, 322, 440, 70);
inline constexpr font prompt_font = font::body;
inline constexpr font entry_font = font::title;
inline constexpr font key_font = font::label;
}  // namespace dialog_layout

struct dialog_key_place {
    dialog_key key;
    std::string_view label;
    rect area;
};

// The keys in reading order: the keypad's rows, then Cancel and OK.
inline constexpr std::array<dialog_key_place, 14> dialog_keypad{{
    {dialog_key::d1, "1", rect_at(100, 412, 136, 64)},
    {dialog_key::d2, "2", rect_at(252, 412, 136, 64)},
    {dialog_key::d3, "3", rect_at(404, 412, 136, 64)},
    {dialog_key::d4, "4", rect_at(100, 492, 136, 64)},
    {dialog_key::d5, "5", rect_at(252, 492, 136, 64)},
    {dialog_key::d6, "6", rect_at(404, 492, 136, 64)},
    {dialog_key::d7, "7", rect_at(100, 572, 136, 64)},
    {dialog_key::d8, "8", rect_at(252, 572, 136, 64)},
    {dialog_key::d9, "9", rect_at(404, 572, 136, 64)},
    {dialog_key::minus, "\u2212", rect_at(100, 652, 136, 64)},
    {dialog_key::d0, "0", rect_at(252, 652, 136, 64)},
    {dialog_key::erase, "\u232B", rect_at(404, 652, 136, 64)},
    {dialog_key::cancel, "Cancel", rect_at(100, 740, 212, 64)},
    {dialog_key::ok, "OK", rect_at(328, 740, 212, 64)},
}};

// The key under a canvas point, if any.
std::optional<dialog_key> dialog_key_at(point p);

// The keys that typing reaches, by the name of what is typed: a digit or the minus sign as the
// character, the others by name. Return and Space press the focused key instead.
struct typed_key {
    std::string_view name;
    dialog_key key;
};
inline constexpr std::array<typed_key, 13> typed_keys{{
    {"0", dialog_key::d0},
    {"1", dialog_key::d1},
    {"2", dialog_key::d2},
    {"3", dialog_key::d3},
    {"4", dialog_key::d4},
    {"5", dialog_key::d5},
    {"6", dialog_key::d6},
    {"7", dialog_key::d7},
    {"8", dialog_key::d8},
    {"9", dialog_key::d9},
    {"-", dialog_key::minus},
    {"Backspace", dialog_key::erase},
    {"Escape", dialog_key::cancel},
}};

std::optional<dialog_key> typed_key_named(std::string_view name);

// The keys as the keyboard's focus moves through them, in reading order, and where the focus rests
// on each new request: OK.
std::vector<focus_target> dialog_focus_targets();
std::size_t dialog_focus_start();

// The requests in the order they were opened; the oldest shows and takes the user's keys, and the
// next shows once it is answered. Each call that answers a request returns the answer.
class dialog_model {
public:
    struct request {
        int id;
        std::string prompt;
        dialog_entry entry;
    };

    // Opens a request and returns its identifier.
    int open(std::string_view prompt, int preset);

    bool showing() const { return !open_.empty(); }
    // The request that shows; only while one does.
    request const& front() const;

    // A press at a canvas point: on a key it uses the key; beside the keys it does nothing.
    std::optional<dialog_answer> press(point p);
    // A typed key by name (see typed_keys): it uses its key, and the focus goes back to OK, so
    // Return after typing confirms.
    std::optional<dialog_answer> type(std::string_view name);
    // A focus key moves the focus over the keys, or presses the focused one.
    std::optional<dialog_answer> focus(focus_key k);
    // Whether the focus ring shows; returns whether that changed.
    bool show_focus(bool shown);

    focus_ring const& focus_state() const { return ring_; }
    // Changes whenever what the panel shows changes.
    std::uint64_t revision() const { return revision_; }

private:
    std::optional<dialog_answer> use(dialog_key k);
    // Gives the request now in front its own focus, starting on OK.
    void follow_front();

    std::deque<request> open_;
    focus_ring ring_;
    int last_id_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace corelyn
