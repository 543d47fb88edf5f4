// The integer-input dialog of the window: a modal panel with the prompt, the entry, a keypad and
// OK / Cancel, driven by mouse and keyboard.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_input.h"
#include "platform/sdl/sdl_overlay.h"
#include "platform/sdl/sdl_paint.h"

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

// The key that a typed key stands for: digits, '-', Backspace and Escape. Return and Space press
// the focused key instead, which is OK unless the focus was moved.
std::optional<dialog_key> dialog_key_for(SDL_Keycode code);

// Carries out one key on an entry; returns whether the dialog ends, with its answer, or nothing.
struct dialog_outcome {
    bool confirmed;
    int number;
};
std::optional<dialog_outcome> apply(dialog_entry& entry, dialog_key key);

// The key under a canvas point, if any.
std::optional<dialog_key> dialog_key_at(point p);

// Draws the panel as the window shows it; screenshots draw it the same way.
void draw_dialog(painter& p, std::string_view prompt, dialog_entry const& entry);

// The keys as the keyboard's focus moves through them, in the keypad's reading order, and where
// the focus rests on each new request: OK.
std::vector<focus_target> dialog_focus_targets();
std::size_t dialog_focus_start();

// The window's dialog: requests queue up and show one at a time, oldest first. Each answer is
// handed to the callback with the request's identifier as soon as the user gives it.
class dialog_panel final : public overlay {
public:
    explicit dialog_panel(std::function<void(dialog_answer const&)> answered);

    // Opens a request and returns its identifier.
    int open(std::string_view prompt, int preset);

    bool showing() const override { return !open_.empty(); }
    bool modal() const override { return true; }
    bool press(point p) override;
    bool key(SDL_Keycode code) override;
    // The focus moves over the keys; typing puts it back on OK, so Return after typing confirms.
    bool focus(focus_key k) override;
    void show_focus(bool shown) override;
    void draw(painter& p) const override;
    std::uint64_t revision() const override { return revision_; }
    // The shade over the whole canvas lets the screen show through; the card does not.
    std::optional<box> opaque_area() const override;

    focus_ring const& focus_state() const { return ring_; }

private:
    struct request {
        int id;
        std::string prompt;
        dialog_entry entry;
    };

    bool use(dialog_key k);
    // Gives the request now in front its own focus, starting on OK.
    void follow_front();

    std::function<void(dialog_answer const&)> answered_;
    std::deque<request> open_;
    focus_ring ring_;
    int last_id_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace corelyn
