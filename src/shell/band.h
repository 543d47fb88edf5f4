// Tap bands: open rectangles that a press must fall strictly inside, and the check that a
// screen's bands never overlap.
#pragma once

#include <array>
#include <climits>
#include <cstddef>

#include "platform/frame_input.h"

namespace corelyn {

// The whole numbers strictly between lo and hi (or, where lower_inclusive, from lo up to hi).
struct span {
    int lo;
    int hi;
    bool lower_inclusive = false;

    constexpr bool holds(int v) const { return (lower_inclusive ? lo <= v : lo < v) && v < hi; }
    constexpr int first() const { return lower_inclusive ? lo : lo + 1; }
    constexpr int last() const { return hi - 1; }
};

inline constexpr span whole_width{INT_MIN, INT_MAX};

// A band names the action its screen carries out; the screen walks its table in order.
template <class Action>
struct band {
    span y;
    span x;
    bool needs_arming;
    Action action;

    constexpr bool holds(point p) const { return y.holds(p.y) && x.holds(p.x); }
};

constexpr bool overlap(span a, span b) { return a.first() <= b.last() && b.first() <= a.last(); }

template <class Band, std::size_t n>
constexpr bool bands_are_disjoint(std::array<Band, n> const& bands)
{
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (overlap(bands[i].y, bands[j].y) && overlap(bands[i].x, bands[j].x)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace corelyn
