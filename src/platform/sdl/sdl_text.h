// Text drawing for the SDL window: the app's four fonts and a bounded cache of rendered lines.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/drawing.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_view.h"

namespace corelyn {

struct font_spec {
    char const* file;
    int canvas_size;  // the font's pixel size on the 640 x 960 canvas
};

// Large numbers, screen title, labels, body text. The sizes are the largest at which every text
// the screens draw fits the canvas and stays clear of its neighbours: the body text carries the
// result paragraphs (one line is 53 characters) and the record rows 30 units apart, the labels
// carry "100x" centred 65 units left of its exercise badge's centre, the large numbers stand 180
// units above the centre of the set screen's picture.
inline constexpr std::array<font_spec, font_count> font_specs{{
    {"DejaVuSans-Bold.ttf", 88},
    {"DejaVuSans-Bold.ttf", 40},
    {"DejaVuSans.ttf", 28},
    {"DejaVuSans.ttf", 21},
}};

// Where to open the fonts from: the app's own copy in own_dir where it holds every font, else
// system_dir where that does (a package takes them from the system's DejaVu package instead of
// bundling a copy), else own_dir, so that the error names the copy that is missing.
std::filesystem::path font_directory(std::filesystem::path const& own_dir, std::filesystem::path const& system_dir);

// The width and height of a line of text in canvas units.
struct text_size {
    float width;
    float height;
};

// Renders text with SDL_ttf into textures at the real pixel size of the canvas, draws each on
// whole pixels without stretching, and keeps a line's texture while it is in use, so a screen
// that does not change costs no glyph rendering.
class text_renderer {
public:
    // Opens the fonts from font_dir; on failure returns nothing and sets error to a one-line reason.
    static std::optional<text_renderer> open(std::filesystem::path const& font_dir, std::string& error);

    // Sizes the fonts for the view's pixel scale; a change drops the cache.
    void set_pixel_scale(float scale);

    // Draws each line of text (lines split at "\r\n" or "\n") one under the other, the top of the
    // first line at y; centred lines are centred on x, left-aligned lines start at x.
    void draw(SDL_Renderer* renderer, canvas_view const& view, font face, SDL_Color tint,
              std::string_view text, align alignment, float x, float y);

    // The size one line takes in canvas units, measured without rendering it.
    text_size measure(font face, std::string_view line) const;
    // The size of a text of several lines: its widest line by all its lines.
    text_size measure_block(font face, std::string_view text) const;
    // The distance from one line's top to the next one's, in canvas units.
    float line_skip(font face) const;

    // Drops lines not drawn for a while; called after a frame has been drawn.
    void evict_unused(Uint64 now_ms);
    // Drops every cached line, e.g. after the renderer lost its textures.
    void clear()
    {
        cache_.clear();
        measured_.clear();
    }
    std::size_t cached_lines() const { return cache_.size(); }

private:
    // A line's texture is only good for the font, text, colour and pixel size it was made with.
    struct line_key {
        font face;
        Uint32 rgba;
        int pixel_size;
        std::string text;
    };
    // The same, for looking a line up without copying its text.
    struct line_ref {
        font face;
        Uint32 rgba;
        int pixel_size;
        std::string_view text;
    };
    struct line_key_hash {
        using is_transparent = void;
        std::size_t operator()(line_ref const& key) const
        {
            std::size_t const style =
                std::hash<Uint64>{}((Uint64{key.rgba} << 24) ^ (static_cast<Uint64>(key.pixel_size) << 4) ^
                                    static_cast<Uint64>(key.face));
            return std::hash<std::string_view>{}(key.text) ^ (style * 0x9e3779b97f4a7c15ULL);
        }
        std::size_t operator()(line_key const& key) const
        {
            return (*this)(line_ref{key.face, key.rgba, key.pixel_size, key.text});
        }
    };
    struct line_key_equal {
        using is_transparent = void;
        static line_ref ref(line_key const& k) { return {k.face, k.rgba, k.pixel_size, k.text}; }
        static line_ref ref(line_ref const& k) { return k; }
        template <typename A, typename B>
        bool operator()(A const& a, B const& b) const
        {
            line_ref const x = ref(a);
            line_ref const y = ref(b);
            return x.face == y.face && x.rgba == y.rgba && x.pixel_size == y.pixel_size && x.text == y.text;
        }
    };
    struct rendered_line {
        texture_handle texture;
        int width;   // in real pixels
        int height;  // in real pixels
        Uint64 last_used_ms;
    };
    // A measured line, by font and text; the cache holds one pixel size at a time.
    struct measure_key {
        font face;
        std::string text;
    };
    struct measure_ref {
        font face;
        std::string_view text;
    };
    struct measure_key_hash {
        using is_transparent = void;
        std::size_t operator()(measure_ref const& key) const
        {
            return std::hash<std::string_view>{}(key.text) ^ static_cast<std::size_t>(key.face);
        }
        std::size_t operator()(measure_key const& key) const { return (*this)(measure_ref{key.face, key.text}); }
    };
    struct measure_key_equal {
        using is_transparent = void;
        static measure_ref ref(measure_key const& k) { return {k.face, k.text}; }
        static measure_ref ref(measure_ref const& k) { return k; }
        template <typename A, typename B>
        bool operator()(A const& a, B const& b) const
        {
            measure_ref const x = ref(a);
            measure_ref const y = ref(b);
            return x.face == y.face && x.text == y.text;
        }
    };

    // A font file mapped read-only into memory, so that its fonts look up tables and glyphs
    // without a system call for each.
    class mapped_file {
    public:
        // The file mapped, or nothing where it cannot be (missing, empty, unreadable).
        static std::optional<mapped_file> map(std::filesystem::path const& path);
        mapped_file(mapped_file&& other) noexcept;
        mapped_file& operator=(mapped_file&&) = delete;
        mapped_file(mapped_file const&) = delete;
        mapped_file& operator=(mapped_file const&) = delete;
        ~mapped_file();
        // A stream over the bytes, for one font to read and close.
        SDL_RWops* stream() const;

    private:
        mapped_file(void* data, std::size_t size) : data_(data), size_(size) {}
        void* data_;
        std::size_t size_;
    };

    text_renderer(std::vector<mapped_file> files, std::array<font_handle, font_count> fonts)
        : files_(std::move(files)), fonts_(std::move(fonts))
    {
    }

    rendered_line const* line(SDL_Renderer* renderer, font face, SDL_Color tint, std::string_view text);
    void evict_oldest();
    TTF_Font* font_at(font face) const;

    std::vector<mapped_file> files_;  // what the fonts read from; declared before them, so they close first
    std::array<font_handle, font_count> fonts_;
    std::array<int, font_count> pixel_sizes_{};
    float scale_ = 1.0F;
    std::unordered_map<line_key, rendered_line, line_key_hash, line_key_equal> cache_;
    // Measuring shapes the text, which costs as much as a small drawing; a text keeps its size.
    mutable std::unordered_map<measure_key, text_size, measure_key_hash, measure_key_equal> measured_;
};

}  // namespace corelyn
