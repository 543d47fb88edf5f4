// Decodes and encodes PNG through libpng's simplified interface.
#include "platform/sdl/sdl_png.h"

#include <png.h>

#include <memory>

namespace corelyn {

namespace {

struct image_freer {
    void operator()(png_image* image) const { png_image_free(image); }
};

}  // namespace

surface_handle load_png(std::filesystem::path const& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
        return nullptr;
    }
    std::unique_ptr<png_image, image_freer> const reading(&image);
    // Blue, green, red, alpha in memory: on a little-endian machine the windows' own 32-bit layout.
    image.format = PNG_FORMAT_BGRA;
    surface_handle out{SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(image.width), static_cast<int>(image.height), 32, SDL_PIXELFORMAT_BGRA32)};
    // For 8-bit channels the row stride counts bytes.
    if (!out || png_image_finish_read(&image, nullptr, out->pixels, out->pitch, nullptr) == 0) {
        return nullptr;
    }
    return out;
}

std::optional<std::string> encode_png(SDL_Surface* surface, std::string& out)
{
    surface_handle const rgba{SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)};
    if (!rgba) {
        return std::string(SDL_GetError());
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    // Asked once for the size, then written into room of that size.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba->pixels, rgba->pitch, nullptr) == 0) {
        return std::string(image.message);
    }
    out.resize(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba->pixels, rgba->pitch, nullptr) == 0) {
        return std::string(image.message);
    }
    out.resize(size);
    return std::nullopt;
}

}  // namespace corelyn
