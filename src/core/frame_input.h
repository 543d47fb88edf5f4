// What reaches the core from outside in one frame: the presses that began in it and dialog answers.
#pragma once

#include <vector>

#include "core/geometry.h"

namespace corelyn {

// The answer of an integer-input dialog, naming the request it answers.
struct dialog_answer {
    int request;
    bool confirmed;
    // The number entered; only meaningful when confirmed. A real, so no size of answer overflows.
    double number;
    bool operator==(dialog_answer const&) const = default;
};

struct frame_input {
    std::vector<point> presses{};          // in canvas units, in the order they began
    std::vector<dialog_answer> answers{};  // in the order they were given
};

}  // namespace corelyn
