// Paints the canvas: background, the draw list's texts and images, and overlay shapes and text.
#include "platform/sdl/sdl_paint.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <type_traits>
#include <variant>

namespace corelyn {

namespace {

// Distinct rounded boxes are few (an overlay's keys share one size); past this many something
// keeps changing size, as in a window being resized, and the old ones are of no more use.
constexpr std::size_t max_shapes = 64;

std::uint32_t pack(SDL_Color c)
{
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

// A box with rounded corners whose edge pixels are covered in proportion, so it looks smooth at
// every scale. Drawn once per size and colour, at the size it is shown.
surface_handle rounded_surface(int w, int h, int radius, SDL_Color tint)
{
    surface_handle out{SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)};
    if (!out) {
        return nullptr;
    }
    float const r = static_cast<float>(std::clamp(radius, 0, std::min(w, h) / 2));
    float const half_w = static_cast<float>(w) / 2.0F;
    float const half_h = static_cast<float>(h) / 2.0F;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch;
        for (int x = 0; x < w; ++x) {
            // Signed distance from the pixel's centre to the rounded outline, negative inside.
            float const qx = std::fabs(static_cast<float>(x) + 0.5F - half_w) - (half_w - r);
            float const qy = std::fabs(static_cast<float>(y) + 0.5F - half_h) - (half_h - r);
            float const outside = std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F));
            float const distance = outside + std::min(std::max(qx, qy), 0.0F) - r;
            float const cover = std::clamp(0.5F - distance, 0.0F, 1.0F);
            Uint8* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            p[0] = tint.r;
            p[1] = tint.g;
            p[2] = tint.b;
            p[3] = static_cast<Uint8>(std::lround(cover * static_cast<float>(tint.a)));
        }
    }
    return out;
}

}  // namespace

SDL_Color ink_of(colour tint) { return tint == colour::white ? palette::white : palette::ink; }

bool start_painting(scoped_quit& ttf, scoped_quit& image, std::string& error)
{
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttf = scoped_quit{TTF_Quit};
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        error = std::string("cannot start SDL_image: ") + IMG_GetError();
        return false;
    }
    image = scoped_quit{IMG_Quit};
    return true;
}

std::optional<painter> painter::open(SDL_Renderer* renderer, std::filesystem::path const& asset_dir,
                                     std::string& error)
{
    // Images load when first drawn and a missing one is left out, so a wrong directory would
    // otherwise show as screens without pictures; every file is looked for now instead.
    std::filesystem::path const image_dir = asset_dir / "images";
    for (std::size_t id = 0; id < image_table.size(); ++id) {
        for (int frame = 0; frame < image_table[id].frames; ++frame) {
            for (int const scale : built_image_scales) {
                std::filesystem::path const file = image_dir / image_file_name(static_cast<image>(id), frame, scale);
                std::error_code ec;
                if (!std::filesystem::is_regular_file(file, ec)) {
                    error = "cannot find image " + file.string();
                    return std::nullopt;
                }
            }
        }
    }
    auto text = text_renderer::open(font_directory(asset_dir / "fonts", CORELYN_SYSTEM_FONT_DIR), error);
    if (!text) {
        return std::nullopt;
    }
    return painter(renderer, std::move(*text), image_dir);
}

void painter::begin(canvas_view const& view)
{
    if (view.scale != view_.scale) {
        shapes_.clear();
    }
    view_ = view;
    text_.set_pixel_scale(view.scale);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // One clear in the canvas's colour, then only the bars beside it, which are often empty:
    // filling the whole output twice would be a good part of a redraw's cost.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, palette::background.r, palette::background.g, palette::background.b,
                           0xFF);
    SDL_RenderClear(renderer_);
    int output_w = 0;
    int output_h = 0;
    SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
    int const right = view.origin_x + view.width;
    int const bottom = view.origin_y + view.height;
    std::array<SDL_Rect, 4> const bars{{
        {0, 0, view.origin_x, output_h},
        {right, 0, output_w - right, output_h},
        {view.origin_x, 0, view.width, view.origin_y},
        {view.origin_x, bottom, view.width, output_h - bottom},
    }};
    SDL_SetRenderDrawColor(renderer_, palette::letterbox.r, palette::letterbox.g, palette::letterbox.b, 0xFF);
    for (SDL_Rect const& bar : bars) {
        if (bar.w > 0 && bar.h > 0) {
            SDL_RenderFillRect(renderer_, &bar);
        }
    }
}

std::optional<SDL_Rect> painter::changed_area(draw_list const& before, draw_list const& after) const
{
    if (before.items.size() != after.items.size()) {
        return std::nullopt;
    }
    std::optional<SDL_Rect> area;
    auto const add = [&area](SDL_Rect const& r) {
        if (area) {
            SDL_UnionRect(&*area, &r, &*area);
        } else {
            area = r;
        }
    };
    for (std::size_t i = 0; i < after.items.size(); ++i) {
        if (before.items[i] != after.items[i]) {
            add(bounds(before.items[i]));
            add(bounds(after.items[i]));
        }
    }
    if (!area) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return area;
}

SDL_Rect painter::bounds(draw_item const& item) const
{
    if (auto const* picture = std::get_if<image_item>(&item)) {
        image_info const& art = info(picture->id);
        // A pixel of slack around the picture's rounded box.
        return {view_.pixel_x(static_cast<float>(picture->x - art.width / 2)) - 1,
                view_.pixel_y(static_cast<float>(picture->y - art.height / 2)) - 1,
                view_.pixels(static_cast<float>(art.width)) + 2,
                view_.pixels(static_cast<float>(art.height)) + 2};
    }
    auto const& words = std::get<text_item>(item);
    text_size const size = text_.measure_block(number_of(words.font), words.text);
    float const left = words.alignment == align::centre ? static_cast<float>(words.x) - size.width / 2.0F
                                                        : static_cast<float>(words.x);
    return {view_.pixel_x(left) - 2, view_.pixel_y(static_cast<float>(words.y)) - 2,
            view_.pixels(size.width) + 4, view_.pixels(size.height) + 4};
}

void painter::repaint_area(draw_list const& drawing, SDL_Rect area)
{
    SDL_Rect const canvas{view_.origin_x, view_.origin_y, view_.width, view_.height};
    SDL_Rect clip{};
    if (SDL_IntersectRect(&area, &canvas, &clip) == SDL_FALSE) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawColor(renderer_, palette::background.r, palette::background.g, palette::background.b,
                           0xFF);
    SDL_RenderFillRect(renderer_, &clip);
    draw_list within;
    for (draw_item const& item : drawing.items) {
        SDL_Rect const b = bounds(item);
        if (SDL_HasIntersection(&b, &clip) == SDL_TRUE) {
            within.items.push_back(item);
        }
    }
    paint(within);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void painter::paint(draw_list const& drawing)
{
    for (draw_item const& item : drawing.items) {
        std::visit(
            [&](auto const& it) {
                using item_type = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<item_type, text_item>) {
                    text(number_of(it.font), ink_of(it.tint), it.alignment, static_cast<float>(it.x),
                         static_cast<float>(it.y), it.text);
                } else {
                    images_.draw(renderer_, view_, it);
                }
            },
            item);
    }
}

void painter::fill(box area, SDL_Color tint)
{
    SDL_Rect const r{view_.pixel_x(area.x), view_.pixel_y(area.y), view_.pixels(area.w),
                     view_.pixels(area.h)};
    SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
    SDL_RenderFillRect(renderer_, &r);
}

void painter::round_box(box area, float radius, SDL_Color tint)
{
    shape_key const key{view_.pixels(area.w), view_.pixels(area.h), view_.pixels(radius), pack(tint)};
    if (key.w <= 0 || key.h <= 0) {
        return;
    }
    auto found = shapes_.find(key);
    if (found == shapes_.end()) {
        surface_handle const drawn = rounded_surface(key.w, key.h, key.radius, tint);
        // In the 32-bit layout of windows and text, so blending it takes SDL's fast path.
        surface_handle const surface{
            drawn ? SDL_ConvertSurfaceFormat(drawn.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr};
        texture_handle texture{surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr};
        if (!texture) {
            return;
        }
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        if (shapes_.size() >= max_shapes) {
            shapes_.clear();
        }
        found = shapes_.emplace(key, std::move(texture)).first;
    }
    SDL_Rect const target{view_.pixel_x(area.x), view_.pixel_y(area.y), key.w, key.h};
    SDL_RenderCopy(renderer_, found->second.get(), nullptr, &target);
}

void painter::text(int font, SDL_Color tint, align alignment, float x, float y, std::string_view line)
{
    text_.draw(renderer_, view_, font, tint, line, alignment, x, y);
}

void painter::evict_unused(Uint64 now_ms)
{
    text_.evict_unused(now_ms);
    images_.evict_unused(now_ms);
}

void painter::clear()
{
    text_.clear();
    images_.clear();
    shapes_.clear();
}

std::size_t painter::cached_textures() const
{
    return text_.cached_lines() + images_.loaded_frames() + shapes_.size();
}

}  // namespace corelyn
