// What the window draws over the screen: the integer dialog, the desktop's house adverts.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "core/focus.h"
#include "core/frame_input.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// Overlays are drawn after the screen in rising layer order and offered presses and keys in
// falling order, before the screen. A modal overlay that shows takes every press and key, so
// nothing below it sees them; it moves a keyboard focus of its own over its buttons.
class overlay {
public:
    overlay() = default;
    overlay(overlay const&) = delete;
    overlay& operator=(overlay const&) = delete;
    virtual ~overlay() = default;

    virtual bool showing() const = 0;
    virtual bool modal() const = 0;
    // A press at p in canvas units; returns whether the overlay took it.
    virtual bool press(point p) = 0;
    // A key going down that is no focus key; returns whether the overlay took it.
    virtual bool key(SDL_Keycode code) = 0;
    // A focus key (Tab, an arrow, Return or Space); returns whether the overlay took it. One
    // without buttons takes none.
    virtual bool focus(focus_key) { return false; }
    // Whether focus rings show: the same for the whole window, shown by a key, hidden by a press.
    virtual void show_focus(bool) {}
    virtual void draw(painter& p) const = 0;
    // Changes whenever what the overlay draws changes, also when it starts or stops showing, so an
    // unchanged frame is not drawn again.
    virtual std::uint64_t revision() const = 0;
    // Where the overlay draws while it shows, in canvas units: a change of it repaints this much
    // of the window. By default anywhere on the canvas.
    virtual rect extent() const { return rect_at(0, 0, canvas_width, canvas_height); }
    // Where it covers the canvas with opaque pixels while it shows, so that a change of the
    // screen's drawing there cannot be seen and is not drawn. By default nowhere.
    virtual std::optional<rect> opaque_area() const { return std::nullopt; }
};

// Where an overlay stands among the others.
namespace overlay_layer {
inline constexpr int banner = 10;
inline constexpr int dialog = 20;
inline constexpr int interstitial = 30;
}  // namespace overlay_layer

}  // namespace corelyn
