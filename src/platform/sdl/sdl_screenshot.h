// Screenshots without a display: a frame and its overlays drawn by SDL's software renderer to PNG.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/drawing.h"
#include "platform/common/overlays_showing.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// Draws frames exactly as the window does, on a canvas-sized surface at a whole pixel scale.
class screenshot_camera {
    struct passkey {};

public:
    // On failure returns nothing and sets error to a one-line reason.
    static std::unique_ptr<screenshot_camera> open(std::filesystem::path const& asset_dir, int scale,
                                                   std::string& error);
    explicit screenshot_camera(passkey) {}

    // Writes the frame as a PNG; returns why it could not, or nothing. A regular file is replaced
    // whole or not at all; a device or FIFO is written in place.
    std::optional<std::string> shoot(std::filesystem::path const& file, draw_list const& drawing,
                                     overlays_showing const& overlays);

private:
    // Destroyed in reverse: textures and fonts, the renderer, its surface, then the libraries.
    scoped_quit ttf_;
    surface_handle surface_;
    renderer_handle renderer_;
    std::optional<painter> painter_;
    canvas_view view_;
};

// A writer that draws with a camera at scale 1 on assets in asset_dir, opened at its first shot, so
// a run that takes no shot never loads fonts or images.
screenshot_writer screenshots_from(std::filesystem::path asset_dir);

}  // namespace corelyn
