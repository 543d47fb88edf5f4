// The integer-input dialog in the window: the dialog's model drawn as a modal panel over the
// screen, with the prompt, the entry, a keypad and OK / Cancel, driven by mouse and keyboard.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/focus.h"
#include "core/frame_input.h"
#include "platform/common/dialog_model.h"
#include "platform/sdl/sdl_overlay.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// The name the dialog's model knows a typed key by: a digit or minus, on the main keys or the
// keypad, Backspace and Escape; nothing for any other key.
std::optional<std::string_view> typed_key_name(SDL_Keycode code);

// Draws the panel as the window shows it; screenshots draw it the same way.
void draw_dialog(painter& p, std::string_view prompt, dialog_entry const& entry);

// The window's dialog. Each answer is handed to the callback with the request's identifier as soon
// as the user gives it.
class dialog_panel final : public overlay {
public:
    explicit dialog_panel(std::function<void(dialog_answer const&)> answered);

    // Opens a request and returns its identifier.
    int open(std::string_view prompt, int preset) { return model_.open(prompt, preset); }

    bool showing() const override { return model_.showing(); }
    bool modal() const override { return true; }
    // Modal: a press beside the keys is taken too, and does nothing.
    bool press(point p) override;
    bool key(SDL_Keycode code) override;
    bool focus(focus_key k) override;
    void show_focus(bool shown) override { model_.show_focus(shown); }
    void draw(painter& p) const override;
    std::uint64_t revision() const override { return model_.revision(); }
    // The shade over the whole canvas lets the screen show through; the card does not.
    std::optional<rect> opaque_area() const override;

    dialog_model const& model() const { return model_; }

private:
    // Takes the answer where a step gave one; returns whether the panel showed for the step.
    bool deliver(bool was_showing, std::optional<dialog_answer> const& answer);

    std::function<void(dialog_answer const&)> answered_;
    dialog_model model_;
};

}  // namespace corelyn
