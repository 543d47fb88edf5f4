// The house adverts' art, drawn with shapes and the app's fonts in the app's teal and slate style.
#include "platform/sdl/sdl_house_ads.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/sdl_shapes.h"

namespace corelyn {
namespace {

constexpr SDL_Color teal = rgb(0x14857A);
constexpr SDL_Color slate = rgb(0x2B3A4A);
constexpr SDL_Color ink = rgb(0x1A1A1A);
constexpr SDL_Color muted = rgb(0x66717D);
constexpr SDL_Color white = rgb(0xFFFFFF);
constexpr SDL_Color card_border = rgb(0xE0DAD0);
constexpr SDL_Color star_back = rgb(0xFCEFD2);
constexpr SDL_Color star_gold = rgb(0xC98A12);
constexpr SDL_Color gold = rgb(0xF2B33D);
constexpr SDL_Color shadow{0x3A, 0x30, 0x28, 31};       // 12 % over whatever lies below
constexpr SDL_Color faint_white{0xFF, 0xFF, 0xFF, 51};  // 20 %

// Fonts of the text renderer: screen title, labels, body text and the small label font.
constexpr int title_font = 1;
constexpr int label_font = 2;
constexpr int body_font = 3;
constexpr int small_font = placeholder_font;

SDL_FRect as_rect(ad_box b)
{
    return {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
            static_cast<float>(b.height)};
}

SDL_FRect inset(SDL_FRect box, float by)
{
    return {box.x + by, box.y + by, box.w - 2.0F * by, box.h - 2.0F * by};
}

// A card as the app's buttons have it: a soft shadow four units down, then the body.
void draw_card(SDL_Renderer* renderer, SDL_FRect box, float radius, SDL_Color fill, SDL_Color border)
{
    fill_rounded(renderer, SDL_FRect{box.x, box.y + 4.0F, box.w, box.h}, radius, shadow);
    fill_rounded(renderer, box, radius, border);
    fill_rounded(renderer, inset(box, 2.0F), radius - 2.0F, fill);
}

// A five-pointed star as one fan from its centre, its first point straight up.
void fill_star(SDL_Renderer* renderer, float x, float y, float outer, SDL_Color tint)
{
    constexpr int points = 5;
    float const inner = outer * 0.42F;
    std::array<SDL_Vertex, 2 * points + 1> vertices{};
    std::array<int, 3 * 2 * points> indices{};
    vertices[0] = SDL_Vertex{{x, y}, tint, {0.0F, 0.0F}};
    for (int i = 0; i < 2 * points; ++i) {
        float const angle = std::numbers::pi_v<float> * (static_cast<float>(i) / points - 0.5F);
        float const r = i % 2 == 0 ? outer : inner;
        vertices[static_cast<std::size_t>(i + 1)] =
            SDL_Vertex{{x + r * std::cos(angle), y + r * std::sin(angle)}, tint, {0.0F, 0.0F}};
        indices[static_cast<std::size_t>(3 * i)] = 0;
        indices[static_cast<std::size_t>(3 * i + 1)] = 1 + i;
        indices[static_cast<std::size_t>(3 * i + 2)] = 1 + (i + 1) % (2 * points);
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// A stroke from a to b, width units wide, as two triangles.
void fill_stroke(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, SDL_Color tint)
{
    float const dx = b.x - a.x;
    float const dy = b.y - a.y;
    float const length = std::hypot(dx, dy);
    if (length <= 0.0F) {
        return;
    }
    float const nx = -dy / length * width / 2.0F;
    float const ny = dx / length * width / 2.0F;
    std::array<SDL_Vertex, 4> const vertices{{
        {{a.x + nx, a.y + ny}, tint, {0.0F, 0.0F}},
        {{b.x + nx, b.y + ny}, tint, {0.0F, 0.0F}},
        {{b.x - nx, b.y - ny}, tint, {0.0F, 0.0F}},
        {{a.x - nx, a.y - ny}, tint, {0.0F, 0.0F}},
    }};
    std::array<int, 6> const indices{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// The small tag that marks every advert as one.
void draw_advert_tag(SDL_Renderer* renderer, text_renderer& text, float x, float y, SDL_Color back,
                     SDL_Color tint)
{
    constexpr std::string_view tag = "Advert";
    text_size const size = text.measure(renderer, small_font, tint, tag);
    SDL_FRect const box{x, y, size.width + 16.0F, size.height + 6.0F};
    fill_rounded(renderer, box, box.h / 2.0F, back);
    text.draw_fitted(renderer, small_font, tint, tag, box.x + box.w / 2.0F, box.y + box.h / 2.0F, box.w);
}

void draw_banner(SDL_Renderer* renderer, text_renderer& text)
{
    SDL_FRect const strip = inset(as_rect(banner_box), 12.0F);
    float const radius = strip.h / 2.0F;
    draw_card(renderer, strip, radius, white, card_border);

    float const cy = strip.y + strip.h / 2.0F;
    float const badge_x = strip.x + radius;
    fill_circle(renderer, badge_x, cy, radius - 10.0F, star_back);
    fill_star(renderer, badge_x, cy, radius - 20.0F, star_gold);

    SDL_FRect const get{strip.x + strip.w - 150.0F, cy - 26.0F, 132.0F, 52.0F};
    fill_rounded(renderer, get, get.h / 2.0F, teal);
    text.draw_fitted(renderer, label_font, white, "Get it", get.x + get.w / 2.0F, cy, get.w - 24.0F);

    // The title stays below its font's full size, so title and line below read as one block.
    float const words_left = badge_x + radius;
    float const words_width = get.x - 16.0F - words_left;
    float const words_centre = words_left + words_width / 2.0F;
    text.draw_fitted(renderer, title_font, ink, "Full Version", words_centre, cy - 12.0F, 0.6F * words_width);
    text.draw_fitted(renderer, body_font, muted, "Train without adverts", words_centre, cy + 20.0F,
                     words_width);
    draw_advert_tag(renderer, text, strip.x + 2.0F * radius - 4.0F, strip.y - 8.0F, gold, ink);
}

void draw_panel(SDL_Renderer* renderer, text_renderer& text)
{
    SDL_FRect const canvas = as_rect(panel_box);
    SDL_SetRenderDrawColor(renderer, slate.r, slate.g, slate.b, slate.a);
    SDL_RenderFillRectF(renderer, &canvas);
    draw_advert_tag(renderer, text, 24.0F, 28.0F, faint_white, white);

    SDL_FRect const close = as_rect(close_box);
    float const cx = close.x + close.w / 2.0F;
    float const cy = close.y + close.h / 2.0F;
    fill_circle(renderer, cx, cy, 30.0F, faint_white);
    constexpr float arm = 11.0F;
    fill_stroke(renderer, {cx - arm, cy - arm}, {cx + arm, cy + arm}, 4.0F, white);
    fill_stroke(renderer, {cx - arm, cy + arm}, {cx + arm, cy - arm}, 4.0F, white);

    SDL_FRect const card{60.0F, 160.0F, 520.0F, 540.0F};
    draw_card(renderer, card, 46.0F, white, card_border);
    SDL_FRect const icon{240.0F, 210.0F, 160.0F, 160.0F};
    fill_rounded(renderer, icon, 38.0F, teal);
    fill_star(renderer, 320.0F, 295.0F, 62.0F, gold);

    float const width = card.w - 60.0F;
    text.draw_fitted(renderer, title_font, ink, "Corelyn Dud Azevazo", 320.0F, 430.0F, width);
    text.draw_fitted(renderer, label_font, teal, "Full Version", 320.0F, 490.0F, width);
    text.draw_fitted(renderer, body_font, muted, "Your whole programme,", 320.0F, 560.0F, width);
    text.draw_fitted(renderer, body_font, muted, "without adverts.", 320.0F, 596.0F, width);

    SDL_FRect const action = as_rect(action_box);
    fill_rounded(renderer, SDL_FRect{action.x, action.y + 4.0F, action.w, action.h}, action.h / 2.0F, shadow);
    fill_rounded(renderer, action, action.h / 2.0F, teal);
    text.draw_fitted(renderer, label_font, white, "Get the Full Version", 320.0F, action.y + action.h / 2.0F,
                     action.w - 48.0F);
}

}  // namespace

void draw_house_ads(SDL_Renderer* renderer, text_renderer& text, house_ads_look look)
{
    // The panel covers the whole canvas, the banner included.
    if (look.panel) {
        draw_panel(renderer, text);
    } else if (look.banner) {
        draw_banner(renderer, text);
    }
}

}  // namespace corelyn
