// Renders a frame with its overlays on a software surface and saves it as PNG.
#include "platform/sdl/sdl_screenshot.h"

#include <SDL_image.h>

#include "platform/sdl/sdl_dialog.h"

namespace corelyn {

std::unique_ptr<screenshot_camera> screenshot_camera::open(std::filesystem::path const& asset_dir, int scale,
                                                           std::string& error)
{
    auto made = std::make_unique<screenshot_camera>(passkey{});
    if (!start_painting(made->ttf_, made->image_, error)) {
        return nullptr;
    }
    made->surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, canvas_width * scale, canvas_height * scale, 32,
                                                        SDL_PIXELFORMAT_ARGB8888));
    if (made->surface_) {
        made->renderer_.reset(SDL_CreateSoftwareRenderer(made->surface_.get()));
    }
    if (!made->renderer_) {
        error = std::string("cannot create a software renderer: ") + SDL_GetError();
        return nullptr;
    }
    made->painter_ = painter::open(made->renderer_.get(), asset_dir, error);
    if (!made->painter_) {
        return nullptr;
    }
    made->view_ = *canvas_view::fit(made->surface_->w, made->surface_->h);
    return made;
}

std::optional<std::string> screenshot_camera::shoot(std::filesystem::path const& file,
                                                    draw_list const& drawing,
                                                    overlays_showing const& overlays)
{
    painter_->begin(view_);
    painter_->paint(drawing);
    if (overlays.dialog) {
        draw_dialog(*painter_, overlays.dialog->prompt, dialog_entry(overlays.dialog->preset));
    }
    SDL_RenderPresent(renderer_.get());
    if (IMG_SavePNG(surface_.get(), file.string().c_str()) != 0) {
        return "cannot write '" + file.string() + "': " + IMG_GetError();
    }
    return std::nullopt;
}

screenshot_writer screenshots_from(std::filesystem::path asset_dir)
{
    auto camera = std::make_shared<std::unique_ptr<screenshot_camera>>();
    return [camera, asset_dir = std::move(asset_dir)](std::filesystem::path const& file, draw_list const& drawing,
                                                      overlays_showing const& overlays) -> std::optional<std::string> {
        if (!*camera) {
            std::string error;
            *camera = screenshot_camera::open(asset_dir, 1, error);
            if (!*camera) {
                return error;
            }
        }
        return (*camera)->shoot(file, drawing, overlays);
    };
}

}  // namespace corelyn
