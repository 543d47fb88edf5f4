// Paints the canvas: background, the draw list's texts and images, and overlay shapes and text.
#include "platform/sdl/sdl_paint.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <type_traits>
#include <variant>

namespace corelyn {

namespace {

// Distinct rounded boxes are few (an overlay's keys share one size); past this many something
// keeps changing size, as in a window being resized, and the old ones are of no more use.
constexpr std::size_t max_shapes = 64;

// A rounded shape's size in real pixels.
struct shape_size {
    int w;
    int h;
    int radius;
    int thickness;  // 0 for a filled box
};

std::uint32_t pack(SDL_Color c)
{
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
}

// The radius a box of w x h pixels is drawn with.
int corner_radius(int w, int h, int radius) { return std::clamp(radius, 0, std::min(w, h) / 2); }

// The rows at the top (and as many at the bottom) in which a box's rows differ: those of its
// corners, or of a frame's edge where that is thicker. The rows between are all alike.
int cap_rows(int w, int h, int radius, int thickness)
{
    return std::min(std::max(corner_radius(w, h, radius), thickness), h / 2);
}

// Rows first_row to first_row + rows of a box with rounded corners whose edge pixels are covered
// in proportion, so it looks smooth at every scale; with a thickness, only a frame that wide inside
// its edge. Drawn at the size it is shown, in the 32-bit layout of windows and text, so blending
// it takes SDL's fast path.
surface_handle rounded_pixels(shape_size size, SDL_Color tint, int first_row, int rows)
{
    int const w = size.w;
    int const h = size.h;
    int const thickness = size.thickness;
    surface_handle drawn{SDL_CreateRGBSurfaceWithFormat(0, w, rows, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!drawn) {
        return nullptr;
    }
    float const r = static_cast<float>(corner_radius(w, h, size.radius));
    float const half_w = static_cast<float>(w) / 2.0F;
    float const half_h = static_cast<float>(h) / 2.0F;
    double const alpha = tint.a;
    Uint32 const colour = (Uint32{tint.r} << 16) | (Uint32{tint.g} << 8) | Uint32{tint.b};
    // Signed distances from a pixel's centre to the straight edges, negative inside.
    auto const across = [&](int x) {
        return std::fabs(static_cast<float>(x) + 0.5F - half_w) - (half_w - r);
    };
    auto const pixel = [&](float qx, float qy) {
        // The distance to the rounded outline; only in the corners is it a distance to a circle.
        float const distance =
            qx > 0.0F && qy > 0.0F ? std::sqrt(qx * qx + qy * qy) - r : std::max(qx, qy) - r;
        float cover = std::clamp(0.5F - distance, 0.0F, 1.0F);
        if (thickness > 0) {
            cover *= std::clamp(0.5F + distance + static_cast<float>(thickness), 0.0F, 1.0F);
        }
        return (Uint32{static_cast<Uint8>(static_cast<double>(cover) * alpha + 0.5)} << 24) | colour;
    };
    for (int y = first_row; y < first_row + rows; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(drawn->pixels) +
                                              static_cast<std::ptrdiff_t>(y - first_row) * drawn->pitch);
        float const qy = std::fabs(static_cast<float>(y) + 0.5F - half_h) - (half_h - r);
        // Where a pixel is nearer the top or bottom edge than the sides (qx <= qy, outside the
        // corners), its distance is qy's, the same across the row: the middle of a row is one
        // pixel repeated, and only the stretches at its ends are worked out pixel by pixel. Both
        // ends mirror each other.
        int edge = 0;
        while (edge < (w + 1) / 2 && !(across(edge) <= 0.0F && across(edge) <= qy)) {
            ++edge;
        }
        for (int x = 0; x < edge; ++x) {
            row[x] = pixel(across(x), qy);
            row[w - 1 - x] = pixel(across(w - 1 - x), qy);
        }
        if (edge < w - edge) {
            std::fill(row + edge, row + (w - edge), pixel(across(edge), qy));
        }
    }
    return drawn;
}

texture_handle rounded_rows(SDL_Renderer* renderer, shape_size size, SDL_Color tint, int first_row, int rows)
{
    surface_handle const surface = rounded_pixels(size, tint, first_row, rows);
    texture_handle texture{surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr};
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    }
    return texture;
}

// The rows between the caps are alike; this many of them make the band drawn between.
constexpr int band_rows = 32;

}  // namespace

SDL_Color ink_of(colour tint) { return tint == colour::white ? palette::white : palette::ink; }

bool start_painting(scoped_quit& ttf, std::string& error)
{
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttf = scoped_quit{TTF_Quit};
    return true;
}

std::optional<painter> painter::open(SDL_Renderer* renderer, std::filesystem::path const& asset_dir,
                                     std::string& error)
{
    // Images load when first drawn and a missing one is left out, so a wrong directory would
    // otherwise show as screens without pictures; every file is looked for now instead, in one
    // reading of the directory rather than a question to the file system for each.
    std::filesystem::path const image_dir = asset_dir / "images";
    std::vector<std::string> present;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(image_dir, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        std::error_code kind;
        if (entry->is_regular_file(kind)) {
            present.push_back(entry->path().filename().string());
        }
    }
    std::sort(present.begin(), present.end());
    for (std::size_t id = 0; id < image_table.size(); ++id) {
        for (int frame = 0; frame < image_table[id].frames; ++frame) {
            for (int const scale : built_image_scales) {
                std::string const name = image_file_name(static_cast<image>(id), frame, scale);
                if (!std::binary_search(present.begin(), present.end(), name)) {
                    error = "cannot find image " + (image_dir / name).string();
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
    clip_.reset();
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
    // A pixel of slack around a picture's rounded box, two around a text's antialiased edges.
    int const slack = std::holds_alternative<image_item>(item) ? 1 : 2;
    SDL_Rect const b = pixels_of(extent(item));
    return {b.x - slack, b.y - slack, b.w + 2 * slack, b.h + 2 * slack};
}

SDL_Rect painter::pixels_of(rect area) const
{
    return {view_.pixel_x(static_cast<float>(area.left())), view_.pixel_y(static_cast<float>(area.top())),
            view_.pixels(static_cast<float>(area.width())), view_.pixels(static_cast<float>(area.height()))};
}

rect painter::extent(draw_item const& item) const
{
    if (auto const* picture = std::get_if<image_item>(&item)) {
        return image_area(picture->id, {picture->x, picture->y});
    }
    // A text is measured in fractions of a unit; the units it reaches into cover it.
    auto const& words = std::get<text_item>(item);
    text_size const size = text_.measure_block(words.font, words.text);
    float const left = words.alignment == align::centre ? static_cast<float>(words.x) - size.width / 2.0F
                                                        : static_cast<float>(words.x);
    auto const first = static_cast<int>(std::floor(left));
    auto const last = static_cast<int>(std::ceil(left + size.width));
    return rect_at(first, words.y, last - first, static_cast<int>(std::ceil(size.height)));
}

SDL_Rect painter::pixels_around(rect area) const
{
    SDL_Rect const r = pixels_of(area);
    return {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

SDL_Rect painter::pixels_within(rect area) const
{
    SDL_Rect const r = pixels_of(area);
    return {r.x + 1, r.y + 1, std::max(0, r.w - 2), std::max(0, r.h - 2)};
}

std::optional<SDL_Rect> painter::begin_area(SDL_Rect area)
{
    SDL_Rect const canvas{view_.origin_x, view_.origin_y, view_.width, view_.height};
    SDL_Rect clip{};
    if (SDL_IntersectRect(&area, &canvas, &clip) == SDL_FALSE) {
        return std::nullopt;
    }
    clip_ = clip;
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_SetRenderDrawColor(renderer_, palette::background.r, palette::background.g, palette::background.b,
                           0xFF);
    SDL_RenderFillRect(renderer_, &clip);
    return clip;
}

void painter::end_area()
{
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void painter::paint_inside(draw_list const& drawing, rect area)
{
    std::optional<SDL_Rect> const outer = clip_;
    SDL_Rect inner = pixels_of(area);
    if (outer && SDL_IntersectRect(&inner, &*outer, &inner) == SDL_FALSE) {
        return;
    }
    if (begin_area(inner)) {
        paint(drawing);
    }
    clip_ = outer;
    SDL_RenderSetClipRect(renderer_, outer ? &*outer : nullptr);
}

void painter::paint(draw_list const& drawing)
{
    bool const flat = flat_format_.has_value();
    if (clip_ || flat) {
        bounds_.clear();
        for (draw_item const& item : drawing.items) {
            bounds_.push_back(bounds(item));
        }
    }
    pictures_.clear();
    for (std::size_t i = 0; i < drawing.items.size(); ++i) {
        if (auto const* picture = std::get_if<image_item>(&drawing.items[i]);
            picture != nullptr && (!clip_ || SDL_HasIntersection(&bounds_[i], &*clip_) == SDL_TRUE)) {
            pictures_.push_back(*picture);
        }
    }
    images_.load_together(renderer_, view_, pictures_);
    SDL_Rect const canvas{view_.origin_x, view_.origin_y, view_.width, view_.height};
    // Whether nothing but the background lies under the item at index i.
    auto const over_background = [&](std::size_t i) {
        SDL_Rect on_canvas{};
        if (SDL_IntersectRect(&bounds_[i], &canvas, &on_canvas) == SDL_FALSE ||
            !SDL_RectEquals(&on_canvas, &bounds_[i])) {
            return false;
        }
        return std::none_of(
            bounds_.begin(), bounds_.begin() + static_cast<std::ptrdiff_t>(i),
            [&](SDL_Rect const& earlier) { return SDL_HasIntersection(&earlier, &bounds_[i]) == SDL_TRUE; });
    };
    for (std::size_t i = 0; i < drawing.items.size(); ++i) {
        if (clip_ && SDL_HasIntersection(&bounds_[i], &*clip_) == SDL_FALSE) {
            continue;
        }
        std::visit(
            [&](auto const& it) {
                using item_type = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<item_type, text_item>) {
                    text(it.font, ink_of(it.tint), it.alignment, static_cast<float>(it.x),
                         static_cast<float>(it.y), it.text);
                } else if (flat && over_background(i)) {
                    images_.draw_over(renderer_, view_, it, palette::background, *flat_format_);
                } else {
                    images_.draw(renderer_, view_, it);
                }
            },
            drawing.items[i]);
    }
}

void painter::fill(rect area, SDL_Color tint)
{
    SDL_Rect const r = pixels_of(area);
    SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
    SDL_RenderFillRect(renderer_, &r);
}

void painter::round_box(rect area, float radius, SDL_Color tint) { rounded(area, radius, 0, tint); }

void painter::round_frame(rect area, float radius, float thickness, SDL_Color tint)
{
    rounded(area, radius, std::max(1, view_.pixels(thickness)), tint);
}

void painter::rounded(rect area, float radius, int thickness_px, SDL_Color tint)
{
    SDL_Rect const at = pixels_of(area);
    shape_key const key{at.w, at.h, view_.pixels(radius), thickness_px, pack(tint)};
    if (key.w <= 0 || key.h <= 0) {
        return;
    }
    auto found = shapes_.find(key);
    if (found == shapes_.end()) {
        shape_size const size{key.w, key.h, key.radius, key.thickness};
        shape made;
        made.corner_rows = cap_rows(key.w, key.h, key.radius, key.thickness);
        made.band_rows = std::min(band_rows, key.h - 2 * made.corner_rows);
        if (made.corner_rows > 0) {
            made.top = rounded_rows(renderer_, size, tint, 0, made.corner_rows);
            made.bottom = rounded_rows(renderer_, size, tint, key.h - made.corner_rows, made.corner_rows);
        }
        if (made.band_rows > 0) {
            made.band = rounded_rows(renderer_, size, tint, made.corner_rows, made.band_rows);
        }
        if ((made.corner_rows > 0 && (!made.top || !made.bottom)) || (made.band_rows > 0 && !made.band)) {
            return;
        }
        if (shapes_.size() >= max_shapes) {
            shapes_.clear();
        }
        found = shapes_.emplace(key, std::move(made)).first;
    }
    shape const& drawn = found->second;
    int const x = at.x;
    int const y = at.y;
    if (drawn.top) {
        SDL_Rect const top{x, y, key.w, drawn.corner_rows};
        SDL_Rect const bottom{x, y + key.h - drawn.corner_rows, key.w, drawn.corner_rows};
        SDL_RenderCopy(renderer_, drawn.top.get(), nullptr, &top);
        SDL_RenderCopy(renderer_, drawn.bottom.get(), nullptr, &bottom);
    }
    for (int row = drawn.corner_rows; row < key.h - drawn.corner_rows; row += drawn.band_rows) {
        int const rows = std::min(drawn.band_rows, key.h - drawn.corner_rows - row);
        SDL_Rect const part{0, 0, key.w, rows};
        SDL_Rect const target{x, y + row, key.w, rows};
        SDL_RenderCopy(renderer_, drawn.band.get(), &part, &target);
    }
}

void painter::text(font face, SDL_Color tint, align alignment, float x, float y, std::string_view line)
{
    text_.draw(renderer_, view_, face, tint, line, alignment, x, y);
}

void painter::evict_unused(Uint64 now_ms)
{
    // What is given back has gone unused for seconds; looking once a second is soon enough.
    if (now_ms - last_evicted_ms_ < 1000) {
        return;
    }
    last_evicted_ms_ = now_ms;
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
