// What reaches the core from outside in one frame: the presses that began in it.
#pragma once

#include <vector>

namespace corelyn {

struct point {
    int x;
    int y;
    bool operator==(point const&) const = default;
};

struct frame_input {
    std::vector<point> presses;  // in canvas units, in the order they began
};

}  // namespace corelyn
