// The screen base: what every screen shares. A screen declares its button table, whether it is
// armed and on which timer, its actions and its drawing; the base runs the bands in table order,
// then plays the click, so no screen can forget either.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/frame_input.h"
#include "shell/band.h"
#include "shell/canvas.h"
#include "shell/controller.h"
#include "shell/shell.h"

namespace corelyn {

// An armed screen takes no tap on its armed bands until its arming timer has run out.
inline constexpr int arming_delay_frames = 15;

// The header line of the screens that have one: "Corelyn " and the title, in font 1.
void draw_header(canvas& c);

template <class Action>
class screen : public controller {
public:
    using row = button<Action>;

    // Whether the arming flag (`con`, `Done` on the set screen) is 1.
    bool armed() const { return flag_ == 1; }

    std::vector<band> bands() const final
    {
        std::vector<band> out;
        out.reserve(rows_.size());
        for (row const& r : rows_) {
            out.push_back(r.area);
        }
        return out;
    }

    std::vector<focus_target> focus_targets() const final
    {
        std::vector<focus_target> out;
        out.reserve(rows_.size());
        for (row const& r : rows_) {
            out.push_back(focus_target_of(r));
        }
        return out;
    }

protected:
    // arming_timer names the timer that arms the screen, or nothing for a screen without arming.
    screen(kind k, std::span<row const> rows, std::optional<int> arming_timer)
        : controller(k), rows_(rows), arming_timer_(arming_timer)
    {
    }

    // The screen's own creation steps, run right after the arming has started.
    virtual void created(shell&) {}
    // A timer other than the arming timer ran out.
    virtual void timer_ran_out(shell&, int /*timer*/) {}
    // Carries out the action of a band that took the press.
    virtual void act(shell& s, Action const& action) = 0;
    // A test that a press must pass before any band is tried; every press passes by default.
    virtual bool takes(point) const { return true; }

    // Drops back to unarmed for another delay, as the tutorial does on every page turn.
    void rearm(shell& s)
    {
        assert(arming_timer_ && "only an armed screen re-arms");
        flag_ = 0;
        s.set_timer(*arming_timer_, arming_delay_frames);
    }

private:
    void on_create(shell& s) final
    {
        if (arming_timer_) {
            rearm(s);
        }
        created(s);
    }

    void on_timer(shell& s, int timer) final
    {
        if (arming_timer_ && timer == *arming_timer_) {
            flag_ = 1;
        } else {
            timer_ran_out(s, timer);
        }
    }

    // Each band is tested by itself, none skipped because an earlier one matched; a band that
    // needs arming acts only while armed. The click comes last, on every press.
    void on_press(shell& s, point p) final
    {
        if (takes(p)) {
            for (row const& r : rows_) {
                if (r.area.holds(p) && (r.needs == arming_need::at_once || armed())) {
                    s.band_pressed(focus_target_of(r));
                    act(s, r.action);
                }
            }
        }
        s.play_click();
    }

    std::span<row const> rows_;
    std::optional<int> arming_timer_;
    int flag_ = 0;
};

}  // namespace corelyn
