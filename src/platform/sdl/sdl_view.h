// Where the 640 x 960 canvas lies in a window's real pixels: its scale and letterbox offset.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/drawing.h"
#include "core/frame_input.h"

namespace corelyn {

// The canvas drawn at a scale of real pixels per canvas unit, centred in the output, so the
// aspect ratio is kept and the rest of the output is letterbox. Everything is placed on whole
// pixels and every texture is made at its on-screen pixel size, so nothing is stretched.
struct canvas_view {
    float scale = 1.0F;
    int origin_x = 0;  // real pixels from the output's left edge to the canvas's
    int origin_y = 0;
    int width = canvas_width;  // the canvas's extent in real pixels
    int height = canvas_height;

    // The largest canvas that fits an output of w x h real pixels; nothing for an empty output.
    static std::optional<canvas_view> fit(int w, int h)
    {
        if (w <= 0 || h <= 0) {
            return std::nullopt;
        }
        float const scale =
            std::min(static_cast<float>(w) / canvas_width, static_cast<float>(h) / canvas_height);
        canvas_view v;
        v.scale = scale;
        v.width = std::max(1, static_cast<int>(std::lround(canvas_width * scale)));
        v.height = std::max(1, static_cast<int>(std::lround(canvas_height * scale)));
        v.origin_x = (w - v.width) / 2;
        v.origin_y = (h - v.height) / 2;
        return v;
    }

    // A length in canvas units as whole real pixels.
    int pixels(float units) const { return static_cast<int>(std::lround(units * scale)); }
    int pixel_x(float x) const { return origin_x + pixels(x); }
    int pixel_y(float y) const { return origin_y + pixels(y); }

    // The canvas point under a real pixel, or nothing where the pixel lies in the letterbox.
    std::optional<point> canvas_point(float px, float py) const
    {
        float const x = std::floor((px - static_cast<float>(origin_x)) / scale);
        float const y = std::floor((py - static_cast<float>(origin_y)) / scale);
        if (!(x >= 0.0F && x < canvas_width && y >= 0.0F && y < canvas_height)) {
            return std::nullopt;
        }
        return point{static_cast<int>(x), static_cast<int>(y)};
    }

    bool operator==(canvas_view const&) const = default;
};

}  // namespace corelyn
