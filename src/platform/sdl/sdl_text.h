// Text drawing for the SDL window: the app's fonts and a cache of rendered lines.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/drawing.h"
#include "platform/sdl/sdl_handles.h"

namespace corelyn {

// The placeholder art labels itself in a small font of its own, after the four the screens use.
inline constexpr int placeholder_font = font_count;
inline constexpr int sdl_font_count = font_count + 1;

// The width and height of a line of text in canvas units.
struct text_size {
    float width;
    float height;
};

// Renders text with SDL_ttf into textures and keeps each line's texture while it is in use, so a
// screen that does not change costs no glyph rendering. Glyphs are rendered at the window's real
// pixel density and drawn back at canvas size, which keeps them sharp at any window size.
class text_renderer {
public:
    // Opens the fonts from font_dir; on failure returns nothing and sets error to a one-line reason.
    static std::optional<text_renderer> open(std::filesystem::path const& font_dir, std::string& error);

    // The ratio of real pixels to canvas units; a change re-sizes the fonts and drops the cache.
    void set_pixel_scale(float scale);

    // Draws each line of text (lines split at "\r\n" or "\n") one under the other, the top of the
    // first line at y; centred lines are centred on x, left-aligned lines start at x.
    void draw(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view text, align alignment,
              float x, float y);

    // Draws one line centred on (centre_x, centre_y), shrunk to max_width if it is wider.
    void draw_fitted(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view line, float centre_x,
                     float centre_y, float max_width);

    // The size one line takes in canvas units; a line that cannot be rendered measures zero.
    // Measuring renders the line in the tint it will be drawn in, so the drawing that follows is free.
    text_size measure(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view line);

    // Drops lines not drawn for a while; called after a frame has been drawn.
    void evict_unused(Uint64 now_ms);

    // Drops every cached line, e.g. after the renderer lost its textures.
    void clear() { cache_.clear(); }

    std::size_t cached_lines() const { return cache_.size(); }

private:
    struct line_key {
        int font;
        Uint32 rgba;
        std::string text;
        bool operator==(line_key const&) const = default;
    };
    struct line_key_hash {
        std::size_t operator()(line_key const& key) const
        {
            std::size_t const style =
                std::hash<Uint64>{}((Uint64{key.rgba} << 8) | static_cast<Uint64>(key.font));
            return std::hash<std::string>{}(key.text) ^ (style * 0x9e3779b97f4a7c15ULL);
        }
    };
    struct rendered_line {
        texture_handle texture;
        int width;   // in real pixels
        int height;  // in real pixels
        Uint64 last_used_ms;
    };

    explicit text_renderer(std::array<font_handle, sdl_font_count> fonts) : fonts_(std::move(fonts)) {}

    rendered_line const* line(SDL_Renderer* renderer, int font, SDL_Color tint, std::string_view text);
    void evict_oldest();

    std::array<font_handle, sdl_font_count> fonts_;
    float scale_ = 1.0F;
    std::unordered_map<line_key, rendered_line, line_key_hash> cache_;
};

}  // namespace corelyn
