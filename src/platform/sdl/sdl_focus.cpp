// Reads the focus keys from SDL and draws the focus ring and the pressed look.
#include "platform/sdl/sdl_focus.h"

#include <algorithm>
#include <variant>

namespace corelyn {
namespace {

// The ring stands clear of the button's edge and is thick enough to see from a step away.
constexpr int ring_gap = 3;
constexpr int ring_width = 4;
// Ink over the button at about a fifth: a teal pill turns deeper, a white one grey.
constexpr SDL_Color pressed_shade{0x1A, 0x1A, 0x1A, 0x38};
// The art's pills sit two units inside their picture, above a shadow.
constexpr int art_inset = 2;
// Around a text link's words, so its ring and pressed look are a chip like the other buttons.
constexpr int link_margin_x = 14;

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

rect face_of(painter const& p, draw_list const& drawing, focus_target const& button)
{
    if (button.outline != button.band) {
        return button.outline;
    }
    std::optional<rect> words;
    for (draw_item const& item : drawing.items) {
        auto const* text = std::get_if<text_item>(&item);
        if (text != nullptr && button.band.holds({text->x, text->y})) {
            rect const r = p.extent(item);
            words = words ? united(*words, r) : r;
        }
    }
    if (!words) {
        return button.band;
    }
    return {{words->x.first - link_margin_x, words->x.last + link_margin_x}, words->y};
}

float pill_radius(rect outline)
{
    return static_cast<float>(std::min(outline.width(), outline.height())) / 2.0F;
}

rect focus_ring_extent(rect outline) { return inset(outline, -(ring_gap + ring_width)); }

void draw_focus_ring(painter& p, rect outline, float corner_radius, SDL_Color tint)
{
    p.round_frame(focus_ring_extent(outline), corner_radius + static_cast<float>(ring_gap + ring_width),
                  static_cast<float>(ring_width), tint);
}

void draw_pressed(painter& p, rect outline, float corner_radius)
{
    float const in = std::min(static_cast<float>(art_inset), corner_radius);
    p.round_box(inset(outline, static_cast<int>(in)), corner_radius - in, pressed_shade);
}

}  // namespace corelyn
