// Screenshots without a display: a frame and its overlays drawn by SDL's software renderer to PNG.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/drawing.h"
#include "core/focus.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// An integer dialog standing open, as a screenshot shows it: the prompt and the preset entry.
struct dialog_showing {
    std::string prompt;
    int preset;
};

// What stands over the screen's own drawing.
struct overlays_showing {
    std::optional<dialog_showing> dialog;
    // The keyboard's focus ring, around this button.
    std::optional<focus_target> focus{};
};

// Draws frames exactly as the window does, on a canvas-sized surface at a whole pixel scale.
class screenshot_camera {
    struct passkey {};

public:
    // On failure returns nothing and sets error to a one-line reason.
    static std::unique_ptr<screenshot_camera> open(std::filesystem::path const& asset_dir, int scale,
                                                   std::string& error);
    explicit screenshot_camera(passkey) {}

    // Writes the frame as a PNG; returns what went wrong, or nothing.
    std::optional<std::string> shoot(std::filesystem::path const& file, draw_list const& drawing,
                                     overlays_showing const& overlays);

private:
    // Destroyed in reverse: textures and fonts, the renderer, its surface, then the libraries.
    scoped_quit ttf_;
    scoped_quit image_;
    surface_handle surface_;
    renderer_handle renderer_;
    std::optional<painter> painter_;
    canvas_view view_;
};

}  // namespace corelyn
