// The house adverts' art, drawn with rounded shapes and the app's fonts in its teal and slate style.
#include "platform/sdl/sdl_house_ads.h"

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

constexpr int title_font = 1;
constexpr int label_font = 2;
constexpr int body_font = 3;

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

box inset(box b, float by) { return {b.x + by, b.y + by, b.w - 2.0F * by, b.h - 2.0F * by}; }

// One line centred on (x, centre_y).
void centred(painter& p, int font, SDL_Color tint, float x, float centre_y, std::string_view line)
{
    p.text(font, tint, align::centre, x, centre_y - p.line_skip(font) / 2.0F, line);
}

// A card as the app's buttons have it: a soft shadow four units down, a border, then the body.
void card(painter& p, box area, float radius, SDL_Color fill)
{
    p.round_box({area.x, area.y + 4.0F, area.w, area.h}, radius, shadow);
    p.round_box(area, radius, card_border);
    p.round_box(inset(area, 2.0F), radius - 2.0F, fill);
}

void circle(painter& p, float x, float y, float r, SDL_Color tint)
{
    p.round_box({x - r, y - r, 2 * r, 2 * r}, r, tint);
}

// The small tag that marks every advert as one.
void advert_tag(painter& p, float x, float y, SDL_Color back, SDL_Color tint)
{
    constexpr std::string_view tag = "Advert";
    float const w = p.measure(body_font, tag).width + 16.0F;
    float const h = p.line_skip(body_font) + 4.0F;
    p.round_box({x, y, w, h}, h / 2.0F, back);
    centred(p, body_font, tint, x + w / 2.0F, y + h / 2.0F, tag);
}

}  // namespace

bool house_banner_overlay::showing() const
{
    house_ads_look const look = ads_.look();
    return look.banner && !look.panel;
}

box house_banner_overlay::extent() const { return box_of(banner_box); }

void house_banner_overlay::draw(painter& p) const
{
    box const strip = inset(box_of(banner_box), 12.0F);
    float const radius = strip.h / 2.0F;
    card(p, strip, radius, palette::white);

    float const cy = strip.y + strip.h / 2.0F;
    float const badge_x = strip.x + radius;
    circle(p, badge_x, cy, radius - 10.0F, star_back);
    centred(p, title_font, star_gold, badge_x, cy, star);

    box const get{strip.x + strip.w - 150.0F, cy - 26.0F, 132.0F, 52.0F};
    p.round_box(get, get.h / 2.0F, palette::teal);
    centred(p, label_font, palette::white, get.x + get.w / 2.0F, cy, "Get it");

    float const words_left = badge_x + radius;
    float const words_centre = (words_left + get.x - 16.0F) / 2.0F;
    centred(p, label_font, palette::ink, words_centre, cy - 14.0F, "Full Version");
    centred(p, body_font, palette::muted, words_centre, cy + 16.0F, "Train without adverts");
    advert_tag(p, strip.x + 2.0F * radius - 4.0F, strip.y - 8.0F, gold, palette::ink);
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

box house_panel_overlay::extent() const { return box_of(panel_box); }

void house_panel_overlay::draw(painter& p) const
{
    p.fill(box_of(panel_box), palette::slate);
    advert_tag(p, 24.0F, 28.0F, faint_white, palette::white);

    box const close = box_of(close_box);
    float const cx = close.x + close.w / 2.0F;
    float const cy = close.y + close.h / 2.0F;
    circle(p, cx, cy, static_cast<float>(close_radius), faint_white);
    centred(p, label_font, palette::white, cx, cy, cross);

    card(p, {60.0F, 160.0F, 520.0F, 540.0F}, 46.0F, palette::white);
    p.round_box({240.0F, 210.0F, 160.0F, 160.0F}, 38.0F, palette::teal);
    centred(p, 0, gold, 320.0F, 292.0F, star);

    centred(p, title_font, palette::ink, 320.0F, 430.0F, "Corelyn Dud Azevazo");
    centred(p, label_font, palette::teal, 320.0F, 490.0F, "Full Version");
    centred(p, body_font, palette::muted, 320.0F, 560.0F, "Your whole programme,");
    centred(p, body_font, palette::muted, 320.0F, 594.0F, "without adverts.");

    box const action = box_of(action_box);
    p.round_box({action.x, action.y + 4.0F, action.w, action.h}, action.h / 2.0F, shadow);
    p.round_box(action, action.h / 2.0F, palette::teal);
    centred(p, label_font, palette::white, 320.0F, action.y + action.h / 2.0F, "Get the Full Version");

    if (auto const focused = ring_.ring()) {
        box const outline = box_of(focused->outline);
        draw_focus_ring(p, outline, pill_radius(outline), palette::white);
    }
}

}  // namespace corelyn
