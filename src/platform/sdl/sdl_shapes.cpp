// Draws rounded rectangles and circles with SDL's geometry rendering.
#include "platform/sdl/sdl_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace corelyn {

// Draws each shape as a single fan of triangles around a centre vertex, handed to SDL in one
// untextured geometry call. A circle takes the same path as a square box whose radius is half its
// side. Nothing is kept between calls, and a box without width or height draws nothing.
void fill_rounded(SDL_Renderer* renderer, SDL_FRect box, float radius, SDL_Color tint)
{
    if (box.w <= 0.0F || box.h <= 0.0F) {
        return;
    }
    constexpr int segments = 6;  // per quarter circle
    // Each corner has both ends of its arc, 7 points, so the rim has 28; the straight sides are
    // the spans between neighbouring corners.
    constexpr int perimeter = 4 * (segments + 1);
    // A larger radius would make the arcs overlap: a 40 by 20 box asked for 15 gets 10, which
    // makes its ends half circles.
    radius = std::clamp(radius, 0.0F, std::min(box.w, box.h) / 2.0F);

    std::array<SDL_Vertex, 1 + perimeter> vertices{};
    std::array<int, 3 * perimeter> indices{};
    vertices[0] = SDL_Vertex{{box.x + box.w / 2.0F, box.y + box.h / 2.0F}, tint, {0.0F, 0.0F}};

    // Corner centres clockwise from the top right, each sweeping its own quarter turn.
    std::array<SDL_FPoint, 4> const centres{{
        {box.x + box.w - radius, box.y + radius},
        {box.x + box.w - radius, box.y + box.h - radius},
        {box.x + radius, box.y + box.h - radius},
        {box.x + radius, box.y + radius},
    }};
    int v = 1;
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= segments; ++step) {
            // With y growing downwards, a growing angle turns clockwise: corner 0 sweeps from -90
            // degrees (up) to 0 (right).
            float const angle = std::numbers::pi_v<float> / 2.0F *
                                (static_cast<float>(corner) - 1.0F + static_cast<float>(step) / segments);
            SDL_FPoint const centre = centres[static_cast<std::size_t>(corner)];
            vertices[static_cast<std::size_t>(v++)] =
                SDL_Vertex{{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)},
                           tint,
                           {0.0F, 0.0F}};
        }
    }
    for (int i = 0; i < perimeter; ++i) {
        indices[static_cast<std::size_t>(3 * i)] = 0;
        indices[static_cast<std::size_t>(3 * i + 1)] = 1 + i;
        // The remainder closes the fan: the last rim point, i = 27, pairs with vertex 1 again.
        indices[static_cast<std::size_t>(3 * i + 2)] = 1 + (i + 1) % perimeter;
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void fill_circle(SDL_Renderer* renderer, float x, float y, float radius, SDL_Color tint)
{
    fill_rounded(renderer, SDL_FRect{x - radius, y - radius, 2.0F * radius, 2.0F * radius}, radius, tint);
}

}  // namespace corelyn
