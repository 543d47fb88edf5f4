// The app's four fonts on the page, by number: the same faces and canvas sizes as the window's.
#pragma once

#include <array>

#include "core/drawing.h"

namespace corelyn {

struct web_font {
    bool bold;
    int canvas_size;  // the font's pixel size on the 640 x 960 canvas
};

// Large numbers, screen title, labels, body text, in DejaVu Sans and DejaVu Sans Bold.
inline constexpr std::array<web_font, font_count> web_fonts{{
    {true, 88},
    {true, 40},
    {false, 28},
    {false, 21},
}};

}  // namespace corelyn
