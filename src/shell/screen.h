// What every screen shares: the arming delay, walking a band table, and the header line.
#pragma once

#include <array>
#include <cstddef>

#include "platform/frame_input.h"
#include "shell/band.h"
#include "shell/canvas.h"
#include "shell/shell.h"

namespace corelyn {

// An armed screen takes no tap on its armed bands until its arming timer has run out.
class arming {
public:
    static constexpr int delay_frames = 15;

    explicit constexpr arming(int timer) : timer_(timer) {}

    // On creation, and on every page turn of a screen that re-arms.
    void start(shell& s)
    {
        flag_ = 0;
        s.set_timer(timer_, delay_frames);
    }
    void on_timer(int n)
    {
        if (n == timer_) {
            flag_ = 1;
        }
    }
    bool armed() const { return flag_ == 1; }

private:
    int timer_;
    int flag_ = 0;
};

// Tests every band in table order, none skipped because an earlier one matched, and carries
// out the action of each band that holds the press (armed bands only while armed).
template <class Action, std::size_t n, class Act>
void take_bands(std::array<band<Action>, n> const& bands, point p, bool armed, Act&& act)
{
    for (auto const& b : bands) {
        if (b.holds(p) && (armed || !b.needs_arming)) {
            act(b.action);
        }
    }
}

// The header line of the screens that have one: "Corelyn " and the title, in font 1.
void draw_header(canvas& c);

}  // namespace corelyn
