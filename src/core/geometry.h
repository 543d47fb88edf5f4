// Places and areas of the canvas in whole canvas units: points, ranges and the one rectangle type.
#pragma once

#include <algorithm>
#include <climits>

namespace corelyn {

struct point {
    int x;
    int y;
    bool operator==(point const&) const = default;
};

// The whole numbers from first to last, both included; empty where first > last.
struct span {
    int first;
    int last;

    constexpr bool holds(int v) const { return first <= v && v <= last; }
    constexpr bool overlaps(span other) const { return first <= other.last && other.first <= last; }
    constexpr bool contains(span other) const { return first <= other.first && other.last <= last; }
    bool operator==(span const&) const = default;
};

// lo < v < hi, the bounds of almost every tap band.
constexpr span between(int lo, int hi) { return {lo + 1, hi - 1}; }
// lo <= v < hi, for the one screen whose bands include their lower bound.
constexpr span from_up_to(int lo, int hi) { return {lo, hi - 1}; }
// v > lo, and v < hi.
constexpr span above(int lo) { return {lo + 1, INT_MAX}; }
constexpr span below(int hi) { return {INT_MIN, hi - 1}; }
inline constexpr span whole{INT_MIN, INT_MAX};

// An area of the canvas. A side left out spans every value, so a tap band given by its y range
// alone reaches across the whole width.
struct rect {
    span x = whole;
    span y = whole;

    constexpr bool holds(point p) const { return x.holds(p.x) && y.holds(p.y); }
    constexpr bool overlaps(rect const& other) const { return x.overlaps(other.x) && y.overlaps(other.y); }
    constexpr bool contains(rect const& other) const { return x.contains(other.x) && y.contains(other.y); }

    // The extent of a bounded rectangle.
    constexpr int left() const { return x.first; }
    constexpr int top() const { return y.first; }
    constexpr int width() const { return x.last - x.first + 1; }
    constexpr int height() const { return y.last - y.first + 1; }
    constexpr point centre() const { return {left() + width() / 2, top() + height() / 2}; }
    bool operator==(rect const&) const = default;
};

// The rectangle whose top left corner is (left, top), of the given size.
constexpr rect rect_at(int left, int top, int width, int height)
{
    return {{left, left + width - 1}, {top, top + height - 1}};
}

// A bounded rectangle with its edges moved in by the given units on every side (out where negative).
constexpr rect inset(rect r, int by)
{
    return {{r.x.first + by, r.x.last - by}, {r.y.first + by, r.y.last - by}};
}

// A rectangle moved by (dx, dy).
constexpr rect moved(rect r, int dx, int dy)
{
    return {{r.x.first + dx, r.x.last + dx}, {r.y.first + dy, r.y.last + dy}};
}

// The smallest rectangle that holds both.
constexpr rect united(rect a, rect b)
{
    return {{std::min(a.x.first, b.x.first), std::max(a.x.last, b.x.last)},
            {std::min(a.y.first, b.y.first), std::max(a.y.last, b.y.last)}};
}

}  // namespace corelyn
