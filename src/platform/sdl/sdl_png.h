// PNG files to and from SDL surfaces with libpng alone, which the fonts' library loads anyway.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/sdl/sdl_handles.h"

namespace corelyn {

// The picture in a PNG file as a 32-bit surface in BGRA byte order, or nothing (an empty handle)
// where the file cannot be read or is no PNG.
surface_handle load_png(std::filesystem::path const& file);

// Encodes the surface as an 8-bit RGBA PNG into out; returns what went wrong, or nothing.
std::optional<std::string> encode_png(SDL_Surface* surface, std::string& out);

}  // namespace corelyn
