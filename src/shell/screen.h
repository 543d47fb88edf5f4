// The screen base: what every screen shares. A screen declares its table (its arming and its
// rows), its actions and its drawing; the base arms it, runs the bands in table order, then plays
// the click, so no screen can forget either.
#pragma once

#include <cassert>
#include <span>
#include <vector>

#include "core/frame_input.h"
#include "shell/canvas.h"
#include "shell/controller.h"
#include "shell/screen_table.h"
#include "shell/shell.h"

namespace corelyn {

// An armed screen takes no tap on its armed bands until its arming timer has run out.
inline constexpr int arming_delay_frames = 15;

// The header line of the screens that have one: "Corelyn " and the title, in the title font.
void draw_header(canvas& c);

template <class Action>
class screen : public controller {
public:
    using row = corelyn::row<Action>;

    // Whether the arming flag (`con`, `Done` on the set screen) is 1.
    bool armed() const { return flag_ == 1; }

    std::vector<rect> bands() const final
    {
        std::vector<rect> out;
        out.reserve(table_.rows.size());
        for (row const& r : table_.rows) {
            out.push_back(r.band);
        }
        return out;
    }

    void focus_targets(std::vector<focus_target>& out) const final
    {
        for (row const& r : table_.rows) {
            out.push_back(focus_target_of(r));
        }
    }

protected:
    screen(kind k, screen_rows<Action> table) : controller(k), table_(table) {}

    // The screen's own creation steps, run right after the arming has started.
    virtual void created(shell&) {}
    // A timer other than the arming timer ran out.
    virtual void timer_ran_out(shell&, int /*timer*/) {}
    // Carries out the action of a band that took the press.
    virtual void act(shell& s, Action const& action) = 0;
    // A test that a press must pass before any band is tried; every press passes by default.
    virtual bool takes(point) const { return true; }

    // The rows of the table, in the order the bands are tested.
    std::span<row const> rows() const { return table_.rows; }

    // Drops back to unarmed for another delay, as the tutorial does on every page turn.
    void rearm(shell& s)
    {
        assert(table_.arms != arming::none && "only an armed screen re-arms");
        flag_ = 0;
        s.set_timer(arming_timer(), arming_delay_frames);
    }

private:
    int arming_timer() const { return table_.arms == arming::timer_1 ? 1 : 0; }

    void on_create(shell& s) final
    {
        if (table_.arms != arming::none) {
            rearm(s);
        }
        created(s);
    }

    void on_timer(shell& s, int timer) final
    {
        if (table_.arms != arming::none && timer == arming_timer()) {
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
            for (row const& r : table_.rows) {
                if (r.band.holds(p) && (r.needs == arming_need::at_once || armed())) {
                    s.band_pressed(focus_target_of(r));
                    act(s, r.action);
                }
            }
        }
        s.play_click();
    }

    screen_rows<Action> table_;
    int flag_ = 0;
};

}  // namespace corelyn
