// Renders a frame with its overlays on a software surface and saves it as PNG.
#include "platform/sdl/sdl_screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_focus.h"
#include "platform/sdl/sdl_png.h"
#include "store/file_replace.h"

namespace corelyn {
namespace {

std::string reason(int error) { return std::strerror(error); }

// A device or a FIFO takes the picture as it is; one that will not take all of it is a failure.
std::optional<std::string> write_in_place(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return reason(written < 0 ? errno : ENOSPC);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

// A regular file, or a new one, is replaced crash-safely, so a failed write (a full disk) leaves
// the old file as it was and no half picture. Anything else (a device, a FIFO) is written in place:
// replacing it would put a file where the device was.
std::optional<std::string> write_picture(std::filesystem::path const& file, std::string_view bytes)
{
    posix_file_system files;
    std::optional<file_stamp> const stamp = files.stat(file);
    if (stamp && stamp->exists && !stamp->regular) {
        // A FIFO without a reader would wait for ever; it fails at once instead.
        int const descriptor = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            return reason(errno);
        }
        std::optional<file_stamp> const opened = files.stat_open(descriptor);
        if (opened && !opened->regular) {
            int const flags = ::fcntl(descriptor, F_GETFL);
            ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
            std::optional<std::string> error = write_in_place(descriptor, bytes);
            if (::close(descriptor) != 0 && !error) {
                error = reason(errno);
            }
            return error;
        }
        // A regular file took the device's place meanwhile: it is replaced like any other.
        ::close(descriptor);
    }
    errno = 0;
    if (!replace_file(files, file, bytes)) {
        return reason(errno != 0 ? errno : EIO);
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<screenshot_camera> screenshot_camera::open(std::filesystem::path const& asset_dir, int scale,
                                                           std::string& error)
{
    auto made = std::make_unique<screenshot_camera>(passkey{});
    if (!start_painting(made->ttf_, error)) {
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
    made->painter_->blend_onto_background(made->surface_->format->format);
    made->view_ = *canvas_view::fit(made->surface_->w, made->surface_->h);
    return made;
}

std::optional<std::string> screenshot_camera::shoot(std::filesystem::path const& file,
                                                    draw_list const& drawing,
                                                    overlays_showing const& overlays)
{
    painter_->begin(view_);
    painter_->paint(drawing);
    if (overlays.focus) {
        rect const b = face_of(*painter_, drawing, *overlays.focus);
        draw_focus_ring(*painter_, b, pill_radius(b));
    }
    if (overlays.dialog) {
        draw_dialog(*painter_, overlays.dialog->prompt, dialog_entry(overlays.dialog->preset));
    }
    SDL_RenderPresent(renderer_.get());
    // The picture is whole before any of it reaches the file.
    std::string picture;
    if (auto const error = encode_png(surface_.get(), picture)) {
        return "cannot encode the picture: " + *error;
    }
    return write_picture(file, picture);
}

screenshot_writer screenshots_from(std::filesystem::path asset_dir)
{
    auto camera = std::make_shared<std::unique_ptr<screenshot_camera>>();
    return [camera, asset_dir = std::move(asset_dir)](
               std::filesystem::path const& file, draw_list const& drawing,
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
