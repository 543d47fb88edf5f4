// Loads the app's image frames from PNG at the window's pixel scale and draws them unstretched.
#include "platform/sdl/sdl_images.h"

#include "platform/sdl/sdl_png.h"


#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace corelyn {

namespace {

// A frame not drawn for this long gives its texture back; coming back to a screen re-reads a few
// small PNGs, which is cheaper than holding every tutorial picture at the window's scale.
constexpr Uint64 unused_frame_lifetime_ms = 10000;

int built_scale_for(float scale)
{
    for (int const built : built_image_scales) {
        // A hair of tolerance, so a scale of exactly 2 computed in floating point takes the 2x file.
        if (static_cast<float>(built) >= scale - 0.001F) {
            return built;
        }
    }
    return built_image_scales.back();
}

// One axis of the area average: for each target pixel, the source pixels it covers and how much.
struct tap {
    int first;
    std::vector<float> weights;
};

std::vector<tap> area_taps(int source, int target)
{
    std::vector<tap> taps(static_cast<std::size_t>(target));
    double const step = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        double const lo = i * step;
        double const hi = (i + 1) * step;
        int const first = std::clamp(static_cast<int>(std::floor(lo)), 0, source - 1);
        int const last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, source - 1);
        tap& t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        float total = 0.0F;
        for (int s = first; s <= last; ++s) {
            double const cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
            float const w = static_cast<float>(std::max(cover, 0.0));
            t.weights.push_back(w);
            total += w;
        }
        for (float& w : t.weights) {
            w = total > 0.0F ? w / total : 1.0F / static_cast<float>(t.weights.size());
        }
    }
    return taps;
}

}  // namespace

std::string image_file_name(image id, int frame, int built_scale)
{
    image_info const& art = info(id);
    std::string name(art.name);
    if (art.frames > 1) {
        name += "_" + std::to_string(frame);
    }
    return name + "@" + std::to_string(built_scale) + "x.png";
}

surface_handle resample(SDL_Surface* source, int width, int height)
{
    surface_handle rgba{SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0)};
    if (!rgba || width <= 0 || height <= 0) {
        return nullptr;
    }
    int const sw = rgba->w;
    int const sh = rgba->h;
    // Premultiplied rows, averaged across first, then down.
    std::vector<std::array<float, 4>> across(static_cast<std::size_t>(width) * static_cast<std::size_t>(sh));
    std::vector<tap> const xs = area_taps(sw, width);
    std::vector<tap> const ys = area_taps(sh, height);
    for (int y = 0; y < sh; ++y) {
        auto const* row =
            static_cast<Uint8 const*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < width; ++x) {
            tap const& t = xs[static_cast<std::size_t>(x)];
            std::array<float, 4> sum{};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                Uint8 const* p =
                    row + (static_cast<std::ptrdiff_t>(t.first) + static_cast<std::ptrdiff_t>(k)) * 4;
                float const a = static_cast<float>(p[3]) / 255.0F;
                float const w = t.weights[k];
                sum[0] += w * static_cast<float>(p[0]) * a;
                sum[1] += w * static_cast<float>(p[1]) * a;
                sum[2] += w * static_cast<float>(p[2]) * a;
                sum[3] += w * a;
            }
            across[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = sum;
        }
    }
    surface_handle out{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)};
    if (!out) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch;
        tap const& t = ys[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> sum{};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                auto const& p =
                    across[(static_cast<std::size_t>(t.first) + k) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)];
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += t.weights[k] * p[c];
                }
            }
            Uint8* q = row + static_cast<std::ptrdiff_t>(x) * 4;
            float const a = sum[3];
            for (std::size_t c = 0; c < 3; ++c) {
                float const straight = a > 0.0F ? sum[c] / a : 0.0F;
                q[c] = static_cast<Uint8>(std::clamp(std::lround(straight), 0L, 255L));
            }
            q[3] = static_cast<Uint8>(std::clamp(std::lround(a * 255.0F), 0L, 255L));
        }
    }
    SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    return out;
}

image_library::image_library(std::filesystem::path image_dir) : dir_(std::move(image_dir))
{
    std::size_t next = 0;
    for (image_info const& art : image_table) {
        first_slot_.push_back(next);
        next += static_cast<std::size_t>(art.frames);
    }
    slots_.resize(next);
}

image_library::slot& image_library::slot_of(image id, int frame)
{
    assert(frame >= 0 && frame < info(id).frames && "an image is drawn at one of its own frames");
    return slots_[first_slot_[static_cast<std::size_t>(id)] + static_cast<std::size_t>(frame)];
}

void image_library::load(SDL_Renderer* renderer, slot& s, image id, int frame, int width, int height) const
{
    std::filesystem::path const file = dir_ / image_file_name(id, frame, built_scale_for(scale_));
    surface_handle loaded = load_png(file);
    if (!loaded) {
        s.failed = true;
        return;
    }
    if (loaded->w != width || loaded->h != height) {
        loaded = resample(loaded.get(), width, height);
        if (!loaded) {
            s.failed = true;
            return;
        }
    }
    // In the 32-bit layout of windows and text, so blending it takes SDL's fast path.
    surface_handle const ready{SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!ready) {
        s.failed = true;
        return;
    }
    s.texture.reset(SDL_CreateTextureFromSurface(renderer, ready.get()));
    if (!s.texture) {
        s.failed = true;
        return;
    }
    SDL_SetTextureBlendMode(s.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.texture.get(), SDL_ScaleModeNearest);
}

void image_library::draw(SDL_Renderer* renderer, canvas_view const& view, image_item const& item)
{
    if (view.scale != scale_) {
        clear();
        scale_ = view.scale;
    }
    image_info const& art = info(item.id);
    slot& s = slot_of(item.id, item.frame);
    int const width = std::max(1, view.pixels(static_cast<float>(art.width)));
    int const height = std::max(1, view.pixels(static_cast<float>(art.height)));
    if (!s.texture && !s.failed) {
        load(renderer, s, item.id, item.frame, width, height);
    }
    if (!s.texture) {
        return;
    }
    s.last_used_ms = SDL_GetTicks64();
    // The same integer halving as the band checks, so the picture covers exactly the checked box.
    SDL_Rect const target{view.pixel_x(static_cast<float>(item.x - art.width / 2)),
                          view.pixel_y(static_cast<float>(item.y - art.height / 2)), width, height};
    SDL_RenderCopy(renderer, s.texture.get(), nullptr, &target);
}

void image_library::evict_unused(Uint64 now_ms)
{
    for (slot& s : slots_) {
        if (s.texture && now_ms - s.last_used_ms > unused_frame_lifetime_ms) {
            s.texture.reset();
        }
    }
}

void image_library::clear()
{
    for (slot& s : slots_) {
        s.texture.reset();
        s.failed = false;
    }
}

std::size_t image_library::loaded_frames() const
{
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](slot const& s) { return s.texture != nullptr; }));
}

}  // namespace corelyn
