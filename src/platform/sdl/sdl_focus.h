// The window's side of the keyboard's focus: which keys move it or press, and how the ring and a
// pressed button look.
#pragma once

#include <SDL.h>

#include <optional>

#include "core/drawing.h"
#include "core/focus.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// How long a pressed button shows pressed.
inline constexpr Uint64 pressed_look_ms = 120;

// Tab and Shift+Tab, the arrow keys, and Return, Enter and Space; nothing for any other key.
std::optional<focus_key> focus_key_for(SDL_Keycode code, Uint16 modifiers);

// Ctrl+Q and Ctrl+W close the window.
bool is_quit_key(SDL_Keycode code, Uint16 modifiers);

// What a button shows on screen: its picture, or for a text link the texts that stand in its band,
// with a margin, as the drawing places them.
rect face_of(painter const& p, draw_list const& drawing, focus_target const& button);

// The ring around the focused button, a little outside its outline; corner_radius is the
// outline's own, so the ring follows a pill or a rounded key alike. Dark on the light canvas and
// cards; white on the advert's dark panel.
void draw_focus_ring(painter& p, rect outline, float corner_radius, SDL_Color tint = palette::slate);
// Where the ring around a button's face draws.
rect focus_ring_extent(rect outline);
// A button while it shows pressed: darker, as if pushed into the page.
void draw_pressed(painter& p, rect outline, float corner_radius);
// The buttons of the screens are pills and discs: round ends as tall as the shorter side.
float pill_radius(rect outline);

}  // namespace corelyn
