// The app's images for the SDL window: the PNGs the build renders from the SVG art, as textures.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_view.h"

namespace corelyn {

// The pixel scales the build renders every image at, as NAME@Sx.png (NAME_F@Sx.png per frame).
inline constexpr std::array<int, 3> built_image_scales{1, 2, 3};

// The file that holds one frame of an image at one of the built scales.
std::string image_file_name(image id, int frame, int built_scale);

// Loads each frame the first time it is drawn, from the smallest built scale at least as fine as
// the window's pixels, resamples it once to its exact on-screen size and keeps the texture while
// it is in use. Drawing is then one unstretched copy on whole pixels.
class image_library {
public:
    explicit image_library(std::filesystem::path image_dir);

    // Draws the frame centred on the item's point. A frame whose file cannot be loaded is not
    // drawn, and not tried again until the scale changes.
    void draw(SDL_Renderer* renderer, canvas_view const& view, image_item const& item);
    // The same for a frame that lies wholly over the canvas's flat background, which is there
    // under it: from its second drawing on, it is blended onto that background once, into a
    // texture of the target's pixel format, and then copied without blending, the very pixels
    // drawing it blended gives.
    void draw_over(SDL_Renderer* renderer, canvas_view const& view, image_item const& item,
                   SDL_Color background, Uint32 target_format);

    // Reads the frames of these items that are not loaded yet side by side, a thread for each up to
    // the machine's processors, so a screen's first frame waits for its largest picture rather than
    // for all of them in turn. Those already loaded, or failed, are left as they are.
    void load_together(SDL_Renderer* renderer, canvas_view const& view, std::span<image_item const> items);

    // Drops frames not drawn for a while; called after a frame has been drawn.
    void evict_unused(Uint64 now_ms);
    // Drops every texture, e.g. after the renderer lost them.
    void clear();
    std::size_t loaded_frames() const;

private:
    struct slot {
        texture_handle texture;
        texture_handle over_background;  // made the second time the frame lies over the background
        bool drawn_over_background = false;
        bool failed = false;
        Uint64 last_used_ms = 0;
    };

    slot& slot_of(image id, int frame);
    // The slot with its texture loaded, or nothing where the frame cannot be had.
    slot* loaded(SDL_Renderer* renderer, canvas_view const& view, image_item const& item);
    // The real pixels the frame covers.
    static SDL_Rect target_of(canvas_view const& view, image_item const& item);
    void use_scale(float scale);
    // The frame read and resampled to its size in the window's pixel layout, or nothing.
    surface_handle decoded(image id, int frame, int width, int height) const;
    // Makes the slot's texture from what decoded gave, or marks it failed.
    static void take(SDL_Renderer* renderer, slot& s, surface_handle const& ready);

    std::filesystem::path dir_;
    float scale_ = 0.0F;
    std::vector<std::size_t> first_slot_;  // per image, the index of its frame 0 in slots_
    std::vector<slot> slots_;
};

// A copy of a 32-bit surface at a new size, averaging the source area under each new pixel with
// alpha taken into account, so edges against transparency keep their colour; in the source's
// layout where that has four bytes a pixel with alpha last, else in BGRA32.
surface_handle resample(SDL_Surface* source, int width, int height);

}  // namespace corelyn
