// Reads the focus keys from SDL and draws the focus ring and the pressed look.
#include "platform/sdl/sdl_focus.h"

#include <algorithm>
#include <variant>

namespace corelyn {
namespace {

// The ring stands clear of the button's edge and is thick enough to see from a step away.
constexpr float ring_gap = 3.0F;
constexpr float ring_width = 4.0F;
// Ink over the button at about a fifth: a teal pill turns deeper, a white one grey.
constexpr SDL_Color pressed_shade{0x1A, 0x1A, 0x1A, 0x38};
// The art's pills sit two units inside their picture, above a shadow.
constexpr float art_inset = 2.0F;
// Around a text link's words, so its ring and pressed look are a chip like the other buttons.
constexpr float link_margin_x = 14.0F;
constexpr float link_margin_y = 0.0F;

box united(box a, box b)
{
    float const left = std::min(a.x, b.x);
    float const top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

}  // namespace

std::optional<focus_key> focus_key_for(SDL_Keycode code, Uint16 modifiers)
{
    switch (code) {
        case SDLK_TAB: return (modifiers & KMOD_SHIFT) != 0 ? focus_key::previous : focus_key::next;
        case SDLK_UP: return focus_key::up;
        case SDLK_DOWN: return focus_key::down;
        case SDLK_LEFT: return focus_key::left;
        case SDLK_RIGHT: return focus_key::right;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: return focus_key::press;
        default: return std::nullopt;
    }
}

bool is_quit_key(SDL_Keycode code, Uint16 modifiers)
{
    return (modifiers & KMOD_CTRL) != 0 && (code == SDLK_q || code == SDLK_w);
}

box face_of(painter const& p, draw_list const& drawing, focus_target const& button)
{
    if (button.outline != button.band) {
        return box_of(button.outline);
    }
    std::optional<box> words;
    for (draw_item const& item : drawing.items) {
        auto const* text = std::get_if<text_item>(&item);
        if (text != nullptr && button.band.holds({text->x, text->y})) {
            box const b = p.extent(item);
            words = words ? united(*words, b) : b;
        }
    }
    if (!words) {
        return box_of(button.band);
    }
    return {words->x - link_margin_x, words->y - link_margin_y, words->w + 2 * link_margin_x,
            words->h + 2 * link_margin_y};
}

float pill_radius(box outline) { return std::min(outline.w, outline.h) / 2.0F; }

box focus_ring_extent(box outline)
{
    float const out = ring_gap + ring_width;
    return {outline.x - out, outline.y - out, outline.w + 2 * out, outline.h + 2 * out};
}

void draw_focus_ring(painter& p, box outline, float corner_radius, SDL_Color tint)
{
    p.round_frame(focus_ring_extent(outline), corner_radius + ring_gap + ring_width, ring_width, tint);
}

void draw_pressed(painter& p, box outline, float corner_radius)
{
    float const in = std::min(art_inset, corner_radius);
    p.round_box({outline.x + in, outline.y + in, outline.w - 2 * in, outline.h - 2 * in}, corner_radius - in,
                pressed_shade);
}

}  // namespace corelyn
