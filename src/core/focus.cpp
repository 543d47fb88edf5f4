// Moves the keyboard's focus through the buttons that show and turns a press key into a press.
#include "core/focus.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <tuple>

namespace corelyn {
namespace {

// Where the focus goes on a new screen: the first button that waits for the arming is the one the
// screen is there for (the menu's training, the set's done, the tutorial's continue); a screen
// without arming starts on its first button.
std::size_t start_of(std::vector<focus_target> const& buttons)
{
    auto const waiting = std::find_if(buttons.begin(), buttons.end(),
                                      [](focus_target const& b) { return b.waits_for_arming; });
    return waiting == buttons.end() ? 0 : static_cast<std::size_t>(waiting - buttons.begin());
}

// Twice the centre, so that halves stay whole.
int twice_centre(span s) { return s.first + s.last; }

}  // namespace

void focus_ring::show(std::uint64_t owner, std::vector<focus_target> const& buttons, std::optional<std::size_t> start)
{
    bool const new_owner = owner_ != owner;
    owner_ = owner;
    // Assigned in place: the same screen frame after frame costs no allocation.
    buttons_ = buttons;
    if (new_owner) {
        focused_ = start.value_or(start_of(buttons_));
    }
    if (focused_ >= buttons_.size()) {
        focused_ = 0;
    }
}

std::optional<std::size_t> focus_ring::focused() const
{
    if (buttons_.empty()) {
        return std::nullopt;
    }
    return focused_;
}

std::optional<focus_target> focus_ring::ring() const
{
    if (!visible_ || buttons_.empty()) {
        return std::nullopt;
    }
    return buttons_[focused_];
}

void focus_ring::focus(std::size_t index)
{
    assert(index < buttons_.size() && "the focus rests on a button that shows");
    focused_ = index;
}

std::optional<std::size_t> focus_ring::toward(focus_key k) const
{
    rect const from = buttons_[focused_].outline;
    bool const vertical = k == focus_key::up || k == focus_key::down;
    int const sign = k == focus_key::down || k == focus_key::right ? 1 : -1;
    std::optional<std::size_t> best;
    std::tuple<int, int> best_distance{};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        rect const to = buttons_[i].outline;
        span const from_along = vertical ? from.y : from.x;
        span const from_across = vertical ? from.x : from.y;
        span const to_along = vertical ? to.y : to.x;
        span const to_across = vertical ? to.x : to.y;
        int const along = (twice_centre(to_along) - twice_centre(from_along)) * sign;
        if (i == focused_ || along <= 0 || !from_across.overlaps(to_across)) {
            continue;
        }
        std::tuple<int, int> const distance{along, std::abs(twice_centre(to_across) - twice_centre(from_across))};
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<point> focus_ring::key(focus_key k)
{
    bool const was_visible = visible_;
    visible_ = true;
    if (buttons_.empty()) {
        return std::nullopt;
    }
    if (k == focus_key::press) {
        return buttons_[focused_].band.centre();
    }
    if (!was_visible) {
        return std::nullopt;
    }
    std::size_t const count = buttons_.size();
    switch (k) {
        case focus_key::next: focused_ = (focused_ + 1) % count; break;
        case focus_key::previous: focused_ = (focused_ + count - 1) % count; break;
        default:
            if (auto const next = toward(k)) {
                focused_ = *next;
            }
            break;
    }
    return std::nullopt;
}

}  // namespace corelyn
