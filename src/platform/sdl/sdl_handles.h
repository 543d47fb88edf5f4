// Owning handles for SDL and SDL_ttf objects, and a guard that shuts a library down.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <utility>

namespace corelyn {

// One deleter for every SDL object type, so each handle below is a plain unique_ptr.
struct sdl_deleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using window_handle = std::unique_ptr<SDL_Window, sdl_deleter>;
using renderer_handle = std::unique_ptr<SDL_Renderer, sdl_deleter>;
using texture_handle = std::unique_ptr<SDL_Texture, sdl_deleter>;
using surface_handle = std::unique_ptr<SDL_Surface, sdl_deleter>;
using font_handle = std::unique_ptr<TTF_Font, sdl_deleter>;

// Calls a library's shutdown function (SDL_Quit, TTF_Quit) when it goes out of
// scope; an empty guard does nothing. Declaring guards and handles in the right order as members
// makes the shutdown order follow from the destruction order.
class scoped_quit {
public:
    scoped_quit() = default;
    explicit scoped_quit(void (*quit)()) : quit_(quit) {}
    scoped_quit(scoped_quit&& other) noexcept : quit_(std::exchange(other.quit_, nullptr)) {}
    scoped_quit& operator=(scoped_quit&& other) noexcept
    {
        if (this != &other) {
            reset();
            quit_ = std::exchange(other.quit_, nullptr);
        }
        return *this;
    }
    scoped_quit(scoped_quit const&) = delete;
    scoped_quit& operator=(scoped_quit const&) = delete;
    ~scoped_quit() { reset(); }

    explicit operator bool() const { return quit_ != nullptr; }

    void reset()
    {
        if (quit_ != nullptr) {
            std::exchange(quit_, nullptr)();
        }
    }

private:
    void (*quit_)() = nullptr;
};

}  // namespace corelyn
