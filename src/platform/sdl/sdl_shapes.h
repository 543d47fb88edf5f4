// Filled shapes for the window's own art: rounded rectangles and circles as triangle fans.
#pragma once

#include <SDL.h>

namespace corelyn {

// Fills a rounded rectangle as one fan of triangles, which SDL scales smoothly with the canvas.
void fill_rounded(SDL_Renderer* renderer, SDL_FRect box, float radius, SDL_Color tint);

void fill_circle(SDL_Renderer* renderer, float x, float y, float radius, SDL_Color tint);

constexpr SDL_Color rgb(Uint32 hex)
{
    return SDL_Color{static_cast<Uint8>(hex >> 16), static_cast<Uint8>(hex >> 8), static_cast<Uint8>(hex),
                     255};
}

}  // namespace corelyn
