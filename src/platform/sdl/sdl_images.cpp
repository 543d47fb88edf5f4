// Loads the app's image frames from PNG at the window's pixel scale and draws them unstretched.
#include "platform/sdl/sdl_images.h"

#include "platform/sdl/sdl_png.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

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

// One axis of the area average: for each target pixel, the source pixels it covers and how much,
// the weights of all target pixels in one array.
struct taps {
    struct span {
        int first;   // the first source pixel
        int count;   // how many
        int weight;  // where their weights start
    };
    std::vector<span> spans;
    std::vector<float> weights;
};

taps area_taps(int source, int target)
{
    taps out;
    out.spans.reserve(static_cast<std::size_t>(target));
    double const step = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        double const lo = i * step;
        double const hi = (i + 1) * step;
        int const first = std::clamp(static_cast<int>(std::floor(lo)), 0, source - 1);
        int const last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, source - 1);
        auto const begin = out.weights.size();
        float total = 0.0F;
        for (int s = first; s <= last; ++s) {
            double const cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
            float const w = static_cast<float>(std::max(cover, 0.0));
            out.weights.push_back(w);
            total += w;
        }
        auto const count = out.weights.size() - begin;
        for (std::size_t k = begin; k < out.weights.size(); ++k) {
            out.weights[k] = total > 0.0F ? out.weights[k] / total : 1.0F / static_cast<float>(count);
        }
        out.spans.push_back({first, static_cast<int>(count), static_cast<int>(begin)});
    }
    return out;
}

// A length of the art in whole real pixels, at least one.
int pixel_size(canvas_view const& view, int units) { return std::max(1, view.pixels(static_cast<float>(units))); }

// A channel value from 0 to 255 as the nearest byte; v is never negative.
Uint8 to_byte(float v) { return static_cast<Uint8>(std::min(255.0, static_cast<double>(v) + 0.5)); }

// The four channels of a pixel, worked on together: each lane takes exactly the operations a
// float of its own would, so the result is the same as channel by channel, only sooner.
using lanes = float __attribute__((vector_size(16)));

lanes four_at(float const* p)
{
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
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
    // Any four bytes a pixel with alpha last will do, the order of the colours being all one here.
    Uint32 const layout = source->format->format;
    bool const alpha_last = layout == SDL_PIXELFORMAT_RGBA32 || layout == SDL_PIXELFORMAT_BGRA32;
    surface_handle converted{alpha_last ? nullptr
                                        : SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_BGRA32, 0)};
    SDL_Surface const* in = alpha_last ? source : converted.get();
    surface_handle out{in != nullptr && width > 0 && height > 0
                           ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, in->format->format)
                           : nullptr};
    if (!out) {
        return nullptr;
    }
    auto const sw = static_cast<std::size_t>(in->w);
    auto const w = static_cast<std::size_t>(width);
    taps const xs = area_taps(in->w, width);
    taps const ys = area_taps(in->h, height);
    // Averaged across each source row first, then down. Going down, an output row needs a few
    // consecutive rows averaged across, never one above those of the row before, so a ring of
    // them is all the memory this takes.
    int widest = 1;
    for (taps::span const& t : ys.spans) {
        widest = std::max(widest, t.count);
    }
    auto const ring_rows = static_cast<std::size_t>(widest);
    std::vector<float> ring(ring_rows * w * 4);
    std::vector<float> premultiplied(sw * 4);
    // Each byte as a fraction of 255, looked up rather than divided for every pixel.
    static std::array<float, 256> const fraction = [] {
        std::array<float, 256> f{};
        for (std::size_t i = 0; i < f.size(); ++i) {
            f[i] = static_cast<float>(i) / 255.0F;
        }
        return f;
    }();
    int across_up_to = -1;
    auto const average_across = [&](int y) {
        auto const* row = static_cast<Uint8 const*>(in->pixels) + static_cast<std::ptrdiff_t>(y) * in->pitch;
        // Premultiplied by alpha, so edges against transparency keep their colour.
        float* p = premultiplied.data();
        for (std::size_t x = 0; x < sw; ++x, row += 4, p += 4) {
            float const a = fraction[row[3]];
            lanes v = lanes{static_cast<float>(row[0]), static_cast<float>(row[1]),
                            static_cast<float>(row[2]), 0.0F} *
                      a;
            v[3] = a;
            std::memcpy(p, &v, sizeof v);
        }
        float* to = &ring[(static_cast<std::size_t>(y) % ring_rows) * w * 4];
        for (std::size_t x = 0; x < w; ++x, to += 4) {
            taps::span const& t = xs.spans[x];
            float const* weight = &xs.weights[static_cast<std::size_t>(t.weight)];
            float const* from = &premultiplied[static_cast<std::size_t>(t.first) * 4];
            lanes sum{};
            for (int k = 0; k < t.count; ++k, from += 4) {
                sum += weight[k] * four_at(from);
            }
            std::memcpy(to, &sum, sizeof sum);
        }
    };
    std::vector<float const*> rows(ring_rows);  // the rows averaged across that an output row sums
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        taps::span const& t = ys.spans[y];
        while (across_up_to < t.first + t.count - 1) {
            average_across(++across_up_to);
        }
        float const* weight = &ys.weights[static_cast<std::size_t>(t.weight)];
        auto const count = static_cast<std::size_t>(t.count);
        for (std::size_t k = 0; k < count; ++k) {
            rows[k] = &ring[(static_cast<std::size_t>(t.first) + k) % ring_rows * w * 4];
        }
        auto* row = static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch;
        for (std::size_t i = 0; i < w * 4; i += 4, row += 4) {
            lanes sum{};
            for (std::size_t k = 0; k < count; ++k) {
                sum += weight[k] * four_at(rows[k] + i);
            }
            float const a = sum[3];
            lanes const straight = sum * (a > 0.0F ? 1.0F / a : 0.0F);
            row[0] = to_byte(straight[0]);
            row[1] = to_byte(straight[1]);
            row[2] = to_byte(straight[2]);
            row[3] = to_byte(a * 255.0F);
        }
    }
    SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    return out;
}

image_library::image_library(std::filesystem::path image_dir) : dir_(std::move(image_dir))
{
    // The threads that read pictures allocate from the one heap: an arena of their own each
    // would keep the pages it touched, megabytes of peak memory for a window that otherwise
    // runs on one thread.
    mallopt(M_ARENA_MAX, 1);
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

surface_handle image_library::decoded(image id, int frame, int width, int height) const
{
    std::filesystem::path const file = dir_ / image_file_name(id, frame, built_scale_for(scale_));
    surface_handle loaded = load_png(file);
    if (loaded && (loaded->w != width || loaded->h != height)) {
        loaded = resample(loaded.get(), width, height);
    }
    // In the 32-bit layout of windows and text, so blending it takes SDL's fast path; the PNG is
    // read in it already where the machine's byte order allows.
    if (loaded && loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        loaded.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    return loaded;
}

void image_library::take(SDL_Renderer* renderer, slot& s, surface_handle const& ready)
{
    if (ready) {
        s.texture.reset(SDL_CreateTextureFromSurface(renderer, ready.get()));
    }
    if (!s.texture) {
        s.failed = true;
        return;
    }
    SDL_SetTextureBlendMode(s.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.texture.get(), SDL_ScaleModeNearest);
}

void image_library::load_together(SDL_Renderer* renderer, canvas_view const& view,
                                  std::span<image_item const> items)
{
    use_scale(view.scale);
    struct wanted {
        slot* into;
        image_item item;
        SDL_Rect size;
        surface_handle ready;
    };
    std::vector<wanted> missing;
    for (image_item const& item : items) {
        slot& s = slot_of(item.id, item.frame);
        bool const listed =
            std::any_of(missing.begin(), missing.end(), [&s](wanted const& w) { return w.into == &s; });
        if (!s.texture && !s.over_background && !s.failed && !listed) {
            missing.push_back({&s, item, target_of(view, item), nullptr});
        }
    }
    if (missing.size() < 2) {
        return;
    }
    // Reading a file touches nothing shared: each thread takes the next frame until none is left.
    std::atomic<std::size_t> next{0};
    auto const work = [&] {
        for (std::size_t i = next++; i < missing.size(); i = next++) {
            wanted& w = missing[i];
            w.ready = decoded(w.item.id, w.item.frame, w.size.w, w.size.h);
        }
    };
    std::size_t const helpers =
        std::min<std::size_t>(missing.size(), std::max(1U, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (std::system_error const&) {
            // Without another thread this one reads the rest.
            break;
        }
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
    // Textures belong to the renderer's thread.
    for (wanted& w : missing) {
        take(renderer, *w.into, w.ready);
    }
}

void image_library::use_scale(float scale)
{
    if (scale != scale_) {
        clear();
        scale_ = scale;
    }
}

SDL_Rect image_library::target_of(canvas_view const& view, image_item const& item)
{
    image_info const& art = info(item.id);
    // The same integer halving as the band checks, so the picture covers exactly the checked box.
    return {view.pixel_x(static_cast<float>(item.x - art.width / 2)),
            view.pixel_y(static_cast<float>(item.y - art.height / 2)), pixel_size(view, art.width),
            pixel_size(view, art.height)};
}

image_library::slot* image_library::loaded(SDL_Renderer* renderer, canvas_view const& view,
                                           image_item const& item)
{
    use_scale(view.scale);
    slot& s = slot_of(item.id, item.frame);
    if (!s.texture && !s.failed) {
        SDL_Rect const size = target_of(view, item);
        take(renderer, s, decoded(item.id, item.frame, size.w, size.h));
    }
    if (!s.texture) {
        return nullptr;
    }
    s.last_used_ms = SDL_GetTicks64();
    return &s;
}

void image_library::draw(SDL_Renderer* renderer, canvas_view const& view, image_item const& item)
{
    if (slot const* s = loaded(renderer, view, item)) {
        SDL_Rect const target = target_of(view, item);
        SDL_RenderCopy(renderer, s->texture.get(), nullptr, &target);
    }
}

void image_library::draw_over(SDL_Renderer* renderer, canvas_view const& view, image_item const& item,
                              SDL_Color background, Uint32 target_format)
{
    use_scale(view.scale);
    SDL_Rect const target = target_of(view, item);
    if (slot& ready = slot_of(item.id, item.frame); ready.over_background) {
        ready.last_used_ms = SDL_GetTicks64();
        SDL_RenderCopy(renderer, ready.over_background.get(), nullptr, &target);
        return;
    }
    slot* s = loaded(renderer, view, item);
    if (s == nullptr) {
        return;
    }
    // Most pictures are drawn once, while the first frame is awaited: only one drawn again (the
    // menu's turning icon, a window made larger) is worth the texture.
    if (!s->drawn_over_background) {
        s->drawn_over_background = true;
        SDL_RenderCopy(renderer, s->texture.get(), nullptr, &target);
        return;
    }
    // Blended by the renderer itself, as drawing the frame would blend it, into a texture that
    // stands in for the target; the renderer keeps the target's viewport and clip meanwhile.
    texture_handle made{
        SDL_CreateTexture(renderer, target_format, SDL_TEXTUREACCESS_TARGET, target.w, target.h)};
    SDL_Texture* const drawing_to = SDL_GetRenderTarget(renderer);
    if (made && SDL_SetRenderTarget(renderer, made.get()) == 0) {
        SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, s->texture.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer, drawing_to);
        SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_NONE);
        s->over_background = std::move(made);
        // A frame that is also drawn over something else is read again for that: rarely, and it
        // saves holding both.
        s->texture.reset();
    }
    SDL_RenderCopy(renderer, s->over_background ? s->over_background.get() : s->texture.get(), nullptr,
                   &target);
}

void image_library::evict_unused(Uint64 now_ms)
{
    for (slot& s : slots_) {
        if (now_ms - s.last_used_ms > unused_frame_lifetime_ms) {
            s.texture.reset();
            s.over_background.reset();
        }
    }
}

void image_library::clear()
{
    for (slot& s : slots_) {
        s.texture.reset();
        s.over_background.reset();
        s.drawn_over_background = false;
        s.failed = false;
    }
}

std::size_t image_library::loaded_frames() const
{
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](slot const& s) { return s.texture || s.over_background; }));
}

}  // namespace corelyn
