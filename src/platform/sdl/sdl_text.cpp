// Opens the app's fonts, renders lines of text into cached textures and draws them on the canvas.
#include "platform/sdl/sdl_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <system_error>
#include <utility>

namespace corelyn {

namespace {

// A line not drawn for this long is dropped; screens come back rarely enough that re-rendering
// then is cheaper than holding every line ever shown.
constexpr Uint64 unused_line_lifetime_ms = 3000;
// A bound on texture memory even if a screen draws an unusual amount of distinct text.
constexpr std::size_t max_cached_lines = 256;
// Far more than the texts of any screen and its overlays together.
constexpr std::size_t max_measured_lines = 1024;

// Rounds to the nearest pixel, so size 15 at scale 1.5 gives 23, and never goes below 1, however
// small the scale.
int pixel_size(int canvas_size, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(canvas_size) * scale)));
}

Uint32 pack(SDL_Color c)
{
    return (Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | Uint32{c.a};
}

// Calls visit(line, index) for each line of text, splitting at "\n" and dropping a "\r" before it.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit)
{
    int index = 0;
    // Text is never without a line: "" visits one empty line, and "a\n" visits "a" and then an
    // empty one.
    while (true) {
        std::size_t const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        visit(line, index++);
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

bool holds_every_font(std::filesystem::path const& dir)
{
    // The error code keeps a missing or unreadable directory from throwing; it simply counts as
    // not having the font.
    return std::all_of(font_specs.begin(), font_specs.end(), [&dir](font_spec const& spec) {
        std::error_code ec;
        return std::filesystem::is_regular_file(dir / spec.file, ec);
    });
}

}  // namespace

// The two directories are never mixed. If neither is complete the own one is returned, so a later
// failure to open names a path in there.
std::filesystem::path font_directory(std::filesystem::path const& own_dir, std::filesystem::path const& system_dir)
{
    if (!holds_every_font(own_dir) && holds_every_font(system_dir)) {
        return system_dir;
    }
    return own_dir;
}

std::optional<text_renderer::mapped_file> text_renderer::mapped_file::map(std::filesystem::path const& path)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // Starts as the failure value, so a failed fstat and an empty or oversized file end in the
    // same check below as a failed mmap.
    void* data = MAP_FAILED;
    // A stream over memory counts its bytes in an int.
    if (::fstat(fd, &status) == 0 && status.st_size > 0 && status.st_size <= INT_MAX) {
        data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) {
        return std::nullopt;
    }
    // The mapping stays valid after its descriptor is closed; from here the returned object owns
    // it and unmaps it.
    return mapped_file(data, static_cast<std::size_t>(status.st_size));
}

// The source is left null so that its destructor unmaps nothing; otherwise moving a file into the
// vector would take the memory from under its new owner.
text_renderer::mapped_file::mapped_file(mapped_file&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

text_renderer::mapped_file::~mapped_file()
{
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
}

// The stream reads the mapped bytes in place, so the mapping must outlive every font opened from
// it. The size fits an int because map() refuses larger files.
SDL_RWops* text_renderer::mapped_file::stream() const
{
    return SDL_RWFromConstMem(data_, static_cast<int>(size_));
}

// Opens all fonts or none: the first that fails sets error and ends the attempt.
std::optional<text_renderer> text_renderer::open(std::filesystem::path const& font_dir, std::string& error)
{
    // Each file is mapped once, however many fonts are opened from it.
    std::vector<mapped_file> files;
    // Runs parallel to files: both grow together, so a name's position is also that of its
    // mapping.
    std::vector<char const*> mapped_names;
    files.reserve(font_specs.size());
    // Declared after files so that an early return closes the fonts before the memory they read is
    // unmapped.
    std::array<font_handle, font_count> fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::filesystem::path const path = font_dir / font_specs[i].file;
        auto known = std::find_if(mapped_names.begin(), mapped_names.end(), [&](char const* name) {
            return std::string_view(name) == font_specs[i].file;
        });
        if (known == mapped_names.end()) {
            if (std::optional<mapped_file> file = mapped_file::map(path)) {
                files.push_back(std::move(*file));
                mapped_names.push_back(font_specs[i].file);
                // The push may have moved the names, so the iterator is taken afresh. If mapping
                // failed it stays at the end, and the font is opened from its path instead.
                known = mapped_names.end() - 1;
            }
        }
        if (known != mapped_names.end()) {
            SDL_RWops* const stream = files[static_cast<std::size_t>(known - mapped_names.begin())].stream();
            // The 1 hands the stream to SDL_ttf, which closes it with the font or on failure. Each
            // font gets a stream of its own, so fonts sharing a file do not disturb each other's
            // read position.
            fonts[i].reset(TTF_OpenFontRW(stream, 1, font_specs[i].canvas_size));
        } else {
            // Opened from the path, which names what is wrong with the file.
            fonts[i].reset(TTF_OpenFont(path.string().c_str(), font_specs[i].canvas_size));
        }
        if (!fonts[i]) {
            error = "cannot open font " + path.string() + ": " + TTF_GetError();
            return std::nullopt;
        }
    }
    text_renderer made{std::move(files), std::move(fonts)};
    for (std::size_t i = 0; i < font_specs.size(); ++i) {
        // The size each font was just opened at; line() makes it part of the cache key, and
        // set_pixel_scale() keeps it up to date.
        made.pixel_sizes_[i] = font_specs[i].canvas_size;
    }
    return made;
}

TTF_Font* text_renderer::font_at(font face) const
{
    return fonts_[static_cast<std::size_t>(face)].get();
}

void text_renderer::set_pixel_scale(float scale)
{
    // Written as a negation so that a NaN scale is turned away too, as scale <= 0 would not do.
    if (!(scale > 0.0F) || scale == scale_) {
        return;
    }
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        int const size = pixel_size(font_specs[i].canvas_size, scale);
        // A font that cannot be resized keeps its old size, which only costs sharpness.
        if (TTF_SetFontSize(fonts_[i].get(), size) == 0) {
            pixel_sizes_[i] = size;
        }
    }
    scale_ = scale;
    clear();
}

// Returns the cached texture for one line, rendering it on a miss, or null if that fails; a
// failure is not cached, so the next draw tries again. The pointer leads into the cache, so use it
// before another call can evict the entry.
text_renderer::rendered_line const* text_renderer::line(SDL_Renderer* renderer, font face, SDL_Color tint,
                                                        std::string_view text)
{
    assert(!text.empty() && "an empty line has no texture");
    Uint64 const now_ms = SDL_GetTicks64();
    // Looks up by a view of the text, so a hit copies no string.
    line_ref const wanted{face, pack(tint), pixel_sizes_[static_cast<std::size_t>(face)], text};
    if (auto found = cache_.find(wanted); found != cache_.end()) {
        found->second.last_used_ms = now_ms;
        return &found->second;
    }
    // The owning copy also supplies the terminating zero that SDL_ttf needs and a view may lack.
    line_key key{wanted.face, wanted.rgba, wanted.pixel_size, std::string(text)};

    surface_handle surface{TTF_RenderUTF8_Blended(font_at(face), key.text.c_str(), tint)};
    if (!surface) {
        return nullptr;
    }
    texture_handle texture{SDL_CreateTextureFromSurface(renderer, surface.get())};
    if (!texture) {
        return nullptr;
    }
    // Drawn at exactly its own size, so no filtering ever blurs the glyphs.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);

    // Making room before inserting keeps the cache within its bound and the new line from being
    // the one evicted.
    if (cache_.size() >= max_cached_lines) {
        evict_oldest();
    }
    auto [inserted, added] =
        cache_.emplace(std::move(key), rendered_line{std::move(texture), surface->w, surface->h, now_ms});
    return &inserted->second;
}

void text_renderer::draw(SDL_Renderer* renderer, canvas_view const& view, font face, SDL_Color tint,
                         std::string_view text, align alignment, float x, float y)
{
    if (text.empty()) {
        return;
    }
    int const skip = TTF_FontLineSkip(font_at(face));
    for_each_line(text, [&](std::string_view line_text, int index) {
        if (line_text.empty()) {
            // A blank line draws nothing, but its index still counts, so the text after it stays a
            // row lower.
            return;
        }
        rendered_line const* rendered = line(renderer, face, tint, line_text);
        if (rendered == nullptr) {
            return;
        }
        int const anchor = view.pixel_x(x);
        SDL_Rect const target{alignment == align::centre ? anchor - rendered->width / 2 : anchor,
                              view.pixel_y(y) + skip * index, rendered->width, rendered->height};
        SDL_RenderCopy(renderer, rendered->texture.get(), nullptr, &target);
    });
}

// Gives the size in canvas units by dividing the scale out again: 90 pixels at scale 1.5 are 60
// units.
text_size text_renderer::measure(font face, std::string_view line_text) const
{
    if (line_text.empty()) {
        return {0.0F, 0.0F};
    }
    if (auto found = measured_.find(measure_ref{face, line_text}); found != measured_.end()) {
        return found->second;
    }
    int w = 0;
    int h = 0;
    std::string text(line_text);
    text_size size{0.0F, 0.0F};
    // A line that cannot be measured counts as zero by zero, and that result is remembered like
    // any other.
    if (TTF_SizeUTF8(font_at(face), text.c_str(), &w, &h) == 0) {
        size = {static_cast<float>(w) / scale_, static_cast<float>(h) / scale_};
    }
    if (measured_.size() >= max_measured_lines) {
        measured_.clear();
    }
    measured_.emplace(measure_key{face, std::move(text)}, size);
    return size;
}

// As wide as the widest line and as high as all lines, blank ones included: "a\n\nb" with a skip
// of 20 is 60 high. Empty text is still one line high, unlike in measure().
text_size text_renderer::measure_block(font face, std::string_view text) const
{
    text_size block{0.0F, 0.0F};
    int lines = 0;
    for_each_line(text, [&](std::string_view line_text, int) {
        block.width = std::max(block.width, measure(face, line_text).width);
        ++lines;
    });
    block.height = line_skip(face) * static_cast<float>(lines);
    return block;
}

float text_renderer::line_skip(font face) const
{
    return static_cast<float>(TTF_FontLineSkip(font_at(face))) / scale_;
}

// Expects now_ms from the SDL_GetTicks64 clock and no earlier than the last draw: the subtraction
// is unsigned, so a line used after now_ms would seem very old and be dropped.
void text_renderer::evict_unused(Uint64 now_ms)
{
    std::erase_if(cache_, [now_ms](auto const& entry) {
        return now_ms - entry.second.last_used_ms > unused_line_lifetime_ms;
    });
}

void text_renderer::evict_oldest()
{
    // Scans the whole cache, which is short and is searched this way only when line() adds to a
    // full one.
    auto oldest = std::min_element(cache_.begin(), cache_.end(), [](auto const& a, auto const& b) {
        return a.second.last_used_ms < b.second.last_used_ms;
    });
    if (oldest != cache_.end()) {
        cache_.erase(oldest);
    }
}

}  // namespace corelyn
