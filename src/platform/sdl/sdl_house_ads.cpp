// The house adverts' art, drawn with rounded shapes and the app's fonts in its teal and slate style.
#include "platform/sdl/sdl_house_ads.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/sdl/sdl_focus.h"

namespace corelyn {
namespace {

constexpr SDL_Color gold{0xF2, 0xB3, 0x3D, 0xFF};
constexpr SDL_Color star_back{0xFC, 0xEF, 0xD2, 0xFF};
constexpr SDL_Color star_gold{0xC9, 0x8A, 0x12, 0xFF};
constexpr SDL_Color card_border{0xE0, 0xDA, 0xD0, 0xFF};
constexpr SDL_Color shadow{0x3A, 0x30, 0x28, 31};       // 12 % over whatever lies below
constexpr SDL_Color faint_white{0xFF, 0xFF, 0xFF, 51};  // 20 %

constexpr std::string_view star = "\u2605";
constexpr std::string_view cross = "\u2715";

// The close button is a disc in the middle of its box; the action a pill filling its box.
constexpr int close_radius = 30;
constexpr rect close_disc = rect_at(close_box.centre().x - close_radius, close_box.centre().y - close_radius,
                                    2 * close_radius, 2 * close_radius);

std::vector<focus_target> panel_buttons()
{
    return {{close_box, close_disc, false}, {action_box, action_box, false}};
}

// One line centred on (x, centre_y).
void centred(painter& p, font face, SDL_Color tint, int x, int centre_y, std::string_view line)
{
    p.text(face, tint, align::centre, static_cast<float>(x),
           static_cast<float>(centre_y) - p.line_skip(face) / 2.0F, line);
}

// A card as the app's buttons have it: a soft shadow four units down, a border, then the body.
void card(painter& p, rect area, float radius, SDL_Color fill)
{
    p.round_box(moved(area, 0, 4), radius, shadow);
    p.round_box(area, radius, card_border);
    p.round_box(inset(area, 2), radius - 2.0F, fill);
}

void circle(painter& p, point centre, int r, SDL_Color tint)
{
    p.round_box(rect_at(centre.x - r, centre.y - r, 2 * r, 2 * r), static_cast<float>(r), tint);
}

// The small tag that marks every advert as one, its top left corner at the point.
void advert_tag(painter& p, point at, SDL_Color back, SDL_Color tint)
{
    constexpr std::string_view tag = "Advert";
    rect const chip =
        rect_at(at.x, at.y, static_cast<int>(std::lround(p.measure(font::body, tag).width)) + 16,
                static_cast<int>(std::lround(p.line_skip(font::body))) + 4);
    p.round_box(chip, static_cast<float>(chip.height()) / 2.0F, back);
    centred(p, font::body, tint, chip.centre().x, chip.centre().y, tag);
}

}  // namespace

bool house_banner_overlay::showing() const
{
    house_ads_look const look = ads_.look();
    return look.banner && !look.panel;
}

rect house_banner_overlay::extent() const { return banner_box; }

void house_banner_overlay::draw(painter& p) const
{
    rect const strip = inset(banner_box, 12);
    int const radius = strip.height() / 2;
    card(p, strip, static_cast<float>(radius), palette::white);

    int const cy = strip.top() + radius;
    point const badge{strip.left() + radius, cy};
    circle(p, badge, radius - 10, star_back);
    centred(p, font::title, star_gold, badge.x, cy, star);

    rect const get = rect_at(strip.x.last + 1 - 150, cy - 26, 132, 52);
    p.round_box(get, static_cast<float>(get.height()) / 2.0F, palette::teal);
    centred(p, font::label, palette::white, get.centre().x, cy, "Get it");

    int const words_centre = (badge.x + radius + get.left() - 16) / 2;
    centred(p, font::label, palette::ink, words_centre, cy - 14, "Full Version");
    centred(p, font::body, palette::muted, words_centre, cy + 16, "Train without adverts");
    advert_tag(p, {strip.left() + 2 * radius - 4, strip.top() - 8}, gold, palette::ink);
}

bool house_panel_overlay::press(point p)
{
    ads_.press(p);
    return true;
}

void house_panel_overlay::show_focus(bool shown)
{
    if (ring_.visible() != shown) {
        ring_.set_visible(shown);
        ++revision_;
    }
}

bool house_panel_overlay::focus(focus_key k)
{
    if (!showing()) {
        return false;
    }
    // One panel a run: the focus starts on its close button and stays its own.
    ring_.show(1, panel_buttons());
    if (auto const p = ring_.key(k)) {
        ads_.press(*p);
    }
    ++revision_;
    return true;
}

bool house_panel_overlay::key(SDL_Keycode code)
{
    if (code == SDLK_ESCAPE) {
        ads_.press(close_box.centre());
    }
    return true;
}

rect house_panel_overlay::extent() const { return panel_box; }

void house_panel_overlay::draw(painter& p) const
{
    p.fill(panel_box, palette::slate);
    advert_tag(p, {24, 28}, faint_white, palette::white);

    point const close = close_box.centre();
    circle(p, close, close_radius, faint_white);
    centred(p, font::label, palette::white, close.x, close.y, cross);

    card(p, rect_at(60, 160, 520, 540), 46.0F, palette::white);
    p.round_box(rect_at(240, 210, 160, 160), 38.0F, palette::teal);
    centred(p, font::numbers, gold, 320, 292, star);

    centred(p, font::title, palette::ink, 320, 430, "Corelyn Dud Azevazo");
    centred(p, font::label, palette::teal, 320, 490, "Full Version");
    centred(p, font::body, palette::muted, 320, 560, "Your whole programme,");
    centred(p, font::body, palette::muted, 320, 594, "without adverts.");

    float const action_radius = static_cast<float>(action_box.height()) / 2.0F;
    p.round_box(moved(action_box, 0, 4), action_radius, shadow);
    p.round_box(action_box, action_radius, palette::teal);
    centred(p, font::label, palette::white, 320, action_box.centre().y, "Get the Full Version");

    if (auto const focused = ring_.ring()) {
        draw_focus_ring(p, focused->outline, pill_radius(focused->outline), palette::white);
    }
}

}  // namespace corelyn
