// The fitness test: how many sit-ups the user can do non-stop picks the starting difficulty.
#pragma once

namespace corelyn {

// 10 or fewer start easy, up to 20 normal, more than that hard; all on level 1, stage 1. The
// answer is a real, so no size of answer overflows; one that is not a number starts easy.
constexpr int fitness_test_code(double answer)
{
    if (!(answer > 10)) {
        return 111;
    }
    if (answer <= 20) {
        return 112;
    }
    return 113;
}

}  // namespace corelyn
