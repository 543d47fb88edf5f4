// Paints a frame for one SDL renderer: the canvas, the draw list, and shapes and text for overlays.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/drawing.h"
#include "core/geometry.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_view.h"

namespace corelyn {

// The app's colours; the art's SVGs use the same palette.
namespace palette {
inline constexpr SDL_Color background{0xF4, 0xF2, 0xEE, 0xFF};
// The bars beside a canvas that does not fill the window are a shade deeper, so the edge of the
// area that takes presses stays visible.
inline constexpr SDL_Color letterbox{0xE4, 0xE1, 0xDB, 0xFF};
inline constexpr SDL_Color ink{0x1A, 0x1A, 0x1A, 0xFF};
inline constexpr SDL_Color white{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr SDL_Color teal{0x14, 0x85, 0x7A, 0xFF};
inline constexpr SDL_Color pale_teal{0xCF, 0xE8, 0xE4, 0xFF};
inline constexpr SDL_Color slate{0x2B, 0x3A, 0x4A, 0xFF};
inline constexpr SDL_Color muted{0x66, 0x71, 0x7D, 0xFF};
inline constexpr SDL_Color key{0xEF, 0xEC, 0xE6, 0xFF};
inline constexpr SDL_Color shade{0x1A, 0x1A, 0x1A, 0x73};
}  // namespace palette

SDL_Color ink_of(colour tint);

// Starts SDL_ttf, which a painter needs, with a guard that shuts it down again; on failure
// returns false and sets error to a one-line reason.
bool start_painting(scoped_quit& ttf, std::string& error);

class painter {
public:
    // Opens the fonts (asset_dir's own, else the system's) and finds the images under asset_dir;
    // on failure returns nothing and sets error to a one-line reason.
    static std::optional<painter> open(SDL_Renderer* renderer, std::filesystem::path const& asset_dir,
                                       std::string& error);

    // Starts a frame: the letterbox, then the canvas's background.
    void begin(canvas_view const& view);
    // Starts drawing a frame again within an area of real pixels only, over what the previous
    // frame of the same view left there: everything after it is clipped to the area, which is
    // cleared to the canvas's background. Returns the part of the area on the canvas, or nothing
    // where it misses the canvas.
    std::optional<SDL_Rect> begin_area(SDL_Rect area);
    // Ends what begin_area started.
    void end_area();
    // Draws a frame's items again within the area alone, over what is there: how a button looked
    // a moment ago. Within begin_area's area it stays inside that too.
    void paint_inside(draw_list const& drawing, rect area);
    // Draws the screen's items in order, a later one covering an earlier one; within an area,
    // only those that reach into it.
    void paint(draw_list const& drawing);
    // From now on a picture that no earlier item of its frame reaches into, wholly on the
    // canvas, is blended onto the background once and then copied: for a renderer that draws
    // into pixels of this format itself, whose blending that copy then matches exactly.
    void blend_onto_background(Uint32 target_format) { flat_format_ = target_format; }

    // The real pixels in which two frames of the same view differ (empty where they do not), or
    // nothing where they are too unlike to compare item by item.
    std::optional<SDL_Rect> changed_area(draw_list const& before, draw_list const& after) const;
    // The real pixels that an area of the canvas touches, with a pixel to spare on each side.
    SDL_Rect pixels_around(rect area) const;
    // The real pixels that lie wholly inside an area of the canvas.
    SDL_Rect pixels_within(rect area) const;

    // What overlays draw with, in canvas units.
    void fill(rect area, SDL_Color tint);
    // A rounded box with smooth edges, made once per size and colour and then copied.
    void round_box(rect area, float radius, SDL_Color tint);
    // The same box's edge alone, thickness units wide inside its outline.
    void round_frame(rect area, float radius, float thickness, SDL_Color tint);
    void text(font face, SDL_Color tint, align alignment, float x, float y, std::string_view text);
    text_size measure(font face, std::string_view line) const { return text_.measure(face, line); }
    // The whole canvas units an item of a draw list covers.
    rect extent(draw_item const& item) const;
    float line_skip(font face) const { return text_.line_skip(face); }

    // Gives back textures not used for a while, at most once a second; called after a frame has
    // been presented.
    void evict_unused(Uint64 now_ms);
    // Forgets every texture, after the renderer lost them.
    void clear();

    canvas_view const& view() const { return view_; }
    std::size_t cached_textures() const;

private:
    SDL_Rect bounds(draw_item const& item) const;
    // The real pixels of an area of the canvas.
    SDL_Rect pixels_of(rect area) const;
    void rounded(rect area, float radius, int thickness_px, SDL_Color tint);

    struct shape_key {
        int w;
        int h;
        int radius;
        int thickness;  // 0 for a filled box
        std::uint32_t rgba;
        bool operator==(shape_key const&) const = default;
    };
    struct shape_key_hash {
        std::size_t operator()(shape_key const& k) const
        {
            return std::hash<std::uint64_t>{}((std::uint64_t(k.w) << 48) ^ (std::uint64_t(k.h) << 32) ^
                                              (std::uint64_t(k.radius) << 24) ^
                                              (std::uint64_t(k.thickness) << 40) ^ k.rgba);
        }
    };

    painter(SDL_Renderer* renderer, text_renderer text, std::filesystem::path const& image_dir)
        : renderer_(renderer), text_(std::move(text)), images_(image_dir)
    {
    }

    SDL_Renderer* renderer_;
    text_renderer text_;
    image_library images_;
    // A rounded box in three textures: the rows of its top corners, a band of the rows between,
    // which are all alike and drawn as often as the box is tall, and the rows of its bottom
    // corners. A large box then takes little memory, and every pixel is blended as one texture's.
    struct shape {
        texture_handle top;
        texture_handle band;
        texture_handle bottom;
        int corner_rows = 0;
        int band_rows = 0;
    };
    std::unordered_map<shape_key, shape, shape_key_hash> shapes_;
    canvas_view view_;
    std::optional<SDL_Rect> clip_;  // the area being drawn again, if any
    std::optional<Uint32> flat_format_;
    std::vector<SDL_Rect> bounds_;  // of each item of the frame being painted, kept to save allocating
    std::vector<image_item> pictures_;  // the pictures of the frame being painted that it draws
    Uint64 last_evicted_ms_ = 0;
};

}  // namespace corelyn
