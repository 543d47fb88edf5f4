// Opens the app's fonts, renders lines of text into cached textures and draws them on the canvas.
#include "platform/sdl/sdl_text.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace corelyn {

namespace {

struct font_spec {
    char const* file;
    int canvas_size;  // the font's pixel size on the 640 x 960 canvas
};

// Large numbers, screen title, labels, body text, then the placeholder art's own small labels.
constexpr std::array<font_spec, sdl_font_count> font_specs{{
    {"DejaVuSans-Bold.ttf", 150},
    {"DejaVuSans-Bold.ttf", 42},
    {"DejaVuSans.ttf", 32},
    {"DejaVuSans.ttf", 24},
    {"DejaVuSans.ttf", 16},
}};

// A line not drawn for this long is dropped; screens come back rarely enough that re-rendering
// then is cheaper than holding every line ever shown.
constexpr Uint64 unused_line_lifetime_ms = 3000;
// A bound on texture memory even if a screen draws an unusual amount of distinct text.
constexpr std::size_t max_cached_lines = 256;

int pixel_size(int canvas_size, float scale)
{
    return std::max(1, static_cast<int>(std::lround(canvas_size * scale)));
}

Uint32 pack(SDL_Color c)
{
    return (Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | Uint32{c.a};
}

// Calls visit(line, index) for each line of text, splitting at "\n" and dropping a "\r" before it.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit)
{
    int index = 0;
    while (true) {
        std::size_t const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        visit(line, index++);
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::optional<text_renderer> text_renderer::open(std::filesystem::path const& font_dir, std::string& error)
{
    std::array<font_handle, sdl_font_count> fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::filesystem::path const path = font_dir / font_specs[i].file;
        fonts[i].reset(TTF_OpenFont(path.string().c_str(), font_specs[i].canvas_size));
        if (!fonts[i]) {
            error = "cannot open font " + path.string() + ": " + TTF_GetError();
            return std::nullopt;
        }
    }
    return text_renderer{std::move(fonts)};
}

void text_renderer::set_pixel_scale(float scale)
{
    // A minimised window can report a zero scale; keep the last real one until it is shown again.
    if (!(scale > 0.05F) || std::fabs(scale - scale_) < 0.001F) {
        return;
    }
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        // A font that cannot be resized keeps its old size, which only costs sharpness.
        TTF_SetFontSize(fonts_[i].get(), pixel_size(font_specs[i].canvas_size, scale));
    }
    scale_ = scale;
    cache_.clear();
}

text_renderer::rendered_line const* text_renderer::line(SDL_Renderer* renderer, int font, SDL_Color tint,
                                                        std::string_view text)
{
    assert(font >= 0 && font < sdl_font_count && "text names a font the app does not have");
    assert(!text.empty() && "an empty line has no texture");
    Uint64 const now_ms = SDL_GetTicks64();
    line_key key{font, pack(tint), std::string(text)};
    if (auto found = cache_.find(key); found != cache_.end()) {
        found->second.last_used_ms = now_ms;
        return &found->second;
    }

    surface_handle surface{
        TTF_RenderUTF8_Blended(fonts_[static_cast<std::size_t>(font)].get(), key.text.c_str(), tint)};
    if (!surface) {
        return nullptr;
    }
    texture_handle texture{SDL_CreateTextureFromSurface(renderer, surface.get())};
    if (!texture) {
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);

    if (cache_.size() >= max_cached_lines) {
        evict_oldest();
    }
    auto [inserted, added] =
        cache_.emplace(std::move(key), rendered_line{std::move(texture), surface->w, surface->h, now_ms});
    return &inserted->second;
}

void text_renderer::draw(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view text,
                         align alignment, float x, float y)
{
    if (text.empty()) {
        return;
    }
    float const line_skip =
        static_cast<float>(TTF_FontLineSkip(fonts_[static_cast<std::size_t>(font)].get())) / scale_;
    for_each_line(text, [&](std::string_view line_text, int index) {
        if (line_text.empty()) {
            return;
        }
        rendered_line const* rendered = line(renderer, font, tint, line_text);
        if (rendered == nullptr) {
            return;
        }
        float const width = static_cast<float>(rendered->width) / scale_;
        float const height = static_cast<float>(rendered->height) / scale_;
        float const left = alignment == align::centre ? x - width / 2.0F : x;
        float const top = y + line_skip * static_cast<float>(index);
        // Snapping to whole real pixels keeps the texture's pixels on the screen's pixels.
        SDL_FRect const target{std::round(left * scale_) / scale_, std::round(top * scale_) / scale_, width,
                               height};
        SDL_RenderCopyF(renderer, rendered->texture.get(), nullptr, &target);
    });
}

void text_renderer::draw_fitted(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view line_text,
                                float centre_x, float centre_y, float max_width)
{
    if (line_text.empty()) {
        return;
    }
    rendered_line const* rendered = line(renderer, font, tint, line_text);
    if (rendered == nullptr) {
        return;
    }
    float width = static_cast<float>(rendered->width) / scale_;
    float height = static_cast<float>(rendered->height) / scale_;
    if (width > max_width && max_width > 0.0F) {
        height *= max_width / width;
        width = max_width;
    }
    SDL_FRect const target{centre_x - width / 2.0F, centre_y - height / 2.0F, width, height};
    SDL_RenderCopyF(renderer, rendered->texture.get(), nullptr, &target);
}

text_size text_renderer::measure(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view line_text)
{
    if (line_text.empty()) {
        return {0.0F, 0.0F};
    }
    rendered_line const* rendered = line(renderer, font, tint, line_text);
    if (rendered == nullptr) {
        return {0.0F, 0.0F};
    }
    return {static_cast<float>(rendered->width) / scale_, static_cast<float>(rendered->height) / scale_};
}

void text_renderer::evict_unused(Uint64 now_ms)
{
    std::erase_if(cache_, [now_ms](auto const& entry) {
        return now_ms - entry.second.last_used_ms > unused_line_lifetime_ms;
    });
}

void text_renderer::evict_oldest()
{
    auto oldest = std::min_element(cache_.begin(), cache_.end(), [](auto const& a, auto const& b) {
        return a.second.last_used_ms < b.second.last_used_ms;
    });
    if (oldest != cache_.end()) {
        cache_.erase(oldest);
    }
}

}  // namespace corelyn
