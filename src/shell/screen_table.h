// A screen's table: whether and by which timer it is armed, and its rows, each a tap band with the
// image drawn in it and what a press there does. The table is checked as it is built, at compile
// time: its bands do not overlap, every image lies inside its band, and the rows' arming agrees
// with the screen's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/drawing.h"
#include "core/focus.h"
#include "core/geometry.h"

namespace corelyn {

// Which timer arms a screen. An armed screen takes no tap on its armed bands until that timer
// has run out, 15 frames after its creation.
enum class arming { none, timer_0, timer_1 };

// Whether a band acts only once its screen is armed, or from the screen's first frame.
enum class arming_need { armed, at_once };

// One row of a screen's table. A band with no image of its own (a text link) has no image and no
// place for one.
template <class Action>
struct row {
    std::optional<corelyn::image> image{};
    point at{};  // the image's centre
    rect band{};
    arming_need needs = arming_need::armed;
    Action action{};
};

// A fault of a table. Calling one of these where a table is checked stops the build, and the
// compiler's message names the fault: none of them is defined, and none may be called at run time.
namespace table_fault {
void two_bands_overlap();
void an_image_reaches_outside_its_band();
void an_armed_band_on_a_screen_without_arming();
void a_screen_armed_but_no_band_waits_for_it();
}  // namespace table_fault

// A row as the keyboard's focus sees it: the part of its band that lies on the canvas, where a
// press can land, and its image where it has one.
template <class Action>
constexpr focus_target focus_target_of(row<Action> const& r)
{
    constexpr rect canvas = rect_at(0, 0, canvas_width, canvas_height);
    rect const band{{std::max(r.band.x.first, canvas.x.first), std::min(r.band.x.last, canvas.x.last)},
                    {std::max(r.band.y.first, canvas.y.first), std::min(r.band.y.last, canvas.y.last)}};
    return {band, r.image ? image_area(*r.image, r.at) : band, r.needs == arming_need::armed};
}

// What a screen keeps of its table: its arming and its rows in the order the bands are tested.
template <class Action>
struct screen_rows {
    arming arms;
    std::span<row<Action> const> rows;
};

template <class Action, std::size_t n>
class screen_table {
public:
    // Rows are given in the order the bands are tested.
    consteval screen_table(arming arms, row<Action> const (&rows)[n])
        : arms_(arms), rows_(std::to_array(rows))
    {
        check();
    }

    constexpr operator screen_rows<Action>() const { return {arms_, rows_}; }
    constexpr arming arms() const { return arms_; }
    constexpr std::span<row<Action> const> rows() const { return rows_; }

private:
    consteval void check() const
    {
        constexpr rect canvas = rect_at(0, 0, canvas_width, canvas_height);
        bool waits_for_arming = false;
        for (std::size_t i = 0; i < n; ++i) {
            row<Action> const& r = rows_[i];
            for (std::size_t j = i + 1; j < n; ++j) {
                if (r.band.overlaps(rows_[j].band)) {
                    table_fault::two_bands_overlap();
                }
            }
            // A press on any pixel of a button acts on that button and no other.
            if (r.image && !(r.band.contains(image_area(*r.image, r.at)) &&
                             canvas.contains(image_area(*r.image, r.at)))) {
                table_fault::an_image_reaches_outside_its_band();
            }
            if (r.needs == arming_need::armed) {
                waits_for_arming = true;
                if (arms_ == arming::none) {
                    table_fault::an_armed_band_on_a_screen_without_arming();
                }
            }
        }
        if (arms_ != arming::none && !waits_for_arming) {
            table_fault::a_screen_armed_but_no_band_waits_for_it();
        }
    }

    arming arms_;
    std::array<row<Action>, n> rows_;
};

template <class Action, std::size_t n>
screen_table(arming, row<Action> const (&)[n]) -> screen_table<Action, n>;

}  // namespace corelyn
