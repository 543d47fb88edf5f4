// Tap bands and button rows: the rectangles a press is tested against, the images drawn in them,
// and the compile-time checks that a screen's bands never overlap and its images fit their bands.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <optional>

#include "core/drawing.h"
#include "core/focus.h"
#include "core/frame_input.h"

namespace corelyn {

// A range of whole numbers: strictly between lo and hi, or from lo (included) up to hi. The bounds
// are wider than int so that an open side truly holds every int.
struct span {
    long long lo;
    long long hi;
    bool lower_inclusive = false;

    constexpr bool holds(long long v) const { return (lower_inclusive ? lo <= v : lo < v) && v < hi; }
    constexpr long long first() const { return lower_inclusive ? lo : lo + 1; }
    constexpr long long last() const { return hi - 1; }
};

// lo < v < hi, the bounds of almost every band.
constexpr span between(int lo, int hi) { return {lo, hi}; }
// lo <= v < hi, for the one screen whose bands include their lower bound.
constexpr span from_up_to(int lo, int hi) { return {lo, hi, true}; }
// v > lo, and v < hi.
constexpr span above(int lo) { return {lo, static_cast<long long>(INT_MAX) + 1}; }
constexpr span below(int hi) { return {static_cast<long long>(INT_MIN) - 1, hi}; }
inline constexpr span whole = {static_cast<long long>(INT_MIN) - 1, static_cast<long long>(INT_MAX) + 1};

constexpr bool overlap(span a, span b) { return a.first() <= b.last() && b.first() <= a.last(); }

// A band given without x limits spans the whole width.
struct band {
    span y;
    span x = whole;

    constexpr bool holds(point p) const { return y.holds(p.y) && x.holds(p.x); }
};

// Whether a band acts only once its screen is armed.
enum class arming_need { armed, at_once };

// One row of a screen's table: the image drawn at (x, y), the band laid around it, and what a press
// in the band does. A band with no image of its own (a text link) has no picture.
template <class Action>
struct button {
    std::optional<image> picture;
    int x;
    int y;
    band area;
    arming_need needs;
    Action action;
};

template <class Action, std::size_t n>
constexpr bool bands_are_disjoint(std::array<button<Action>, n> const& rows)
{
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (overlap(rows[i].area.y, rows[j].area.y) && overlap(rows[i].area.x, rows[j].area.x)) {
                return false;
            }
        }
    }
    return true;
}

// Every pixel of the image, drawn centred on (x, y) at its size, lies inside the band, so a press
// on any part of a button acts on that button and no other.
template <class Action>
constexpr bool fits_its_band(button<Action> const& row)
{
    if (!row.picture) {
        return true;
    }
    image_info const& art = info(*row.picture);
    int const left = row.x - art.width / 2;
    int const top = row.y - art.height / 2;
    return row.area.x.holds(left) && row.area.x.holds(left + art.width - 1) && row.area.y.holds(top) &&
           row.area.y.holds(top + art.height - 1) && left >= 0 && left + art.width <= canvas_width &&
           top >= 0 && top + art.height <= canvas_height;
}

template <class Action, std::size_t n>
constexpr bool images_fit_their_bands(std::array<button<Action>, n> const& rows)
{
    for (auto const& row : rows) {
        if (!fits_its_band(row)) {
            return false;
        }
    }
    return true;
}

// The points of the band that lie on the canvas: where a press can land in it.
constexpr canvas_area on_canvas(band b)
{
    auto const from = [](span s) { return static_cast<int>(std::max(s.first(), 0LL)); };
    auto const to = [](span s, int size) { return static_cast<int>(std::min(s.last(), size - 1LL)); };
    int const left = from(b.x);
    int const top = from(b.y);
    return {left, top, to(b.x, canvas_width) - left + 1, to(b.y, canvas_height) - top + 1};
}

// A row as the keyboard's focus sees it: its band, and its picture where it has one.
template <class Action>
constexpr focus_target focus_target_of(button<Action> const& row)
{
    canvas_area const area = on_canvas(row.area);
    canvas_area outline = area;
    if (row.picture) {
        image_info const& art = info(*row.picture);
        outline = {row.x - art.width / 2, row.y - art.height / 2, art.width, art.height};
    }
    return {area, outline, row.needs == arming_need::armed};
}

}  // namespace corelyn
