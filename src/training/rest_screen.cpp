// The rest screen's countdown, its continue button and drawing.
#include "training/rest_screen.h"

#include <string>

#include "core/number_text.h"
#include "training/progress_code.h"
#include "training/set_screen.h"

namespace corelyn {
namespace {

using row = rest_screen::row;

constexpr row go_on{.image = image::spr_continue,
                    .at = {320, 850},
                    .band = {.y = between(800, 900)},
                    .action = rest_action::go_on};

// Timer 0 ticks the countdown, so timer 1 arms the screen.
constexpr screen_table rest_table{arming::timer_1, {go_on}};

constexpr int countdown_timer = 0;
constexpr int frames_per_tick = 30;

}  // namespace

rest_screen::rest_screen() : screen(kind::rest_screen, rest_table) {}

void rest_screen::created(shell& s)
{
    timer_ = rest_seconds(s.g().progress).value_or(rest_seconds_without_a_code);
    s.set_timer(countdown_timer, frames_per_tick);
}

// The tick that reaches 0 ends the rest, so 0 itself is never shown.
void rest_screen::timer_ran_out(shell& s, int /*timer*/)
{
    --timer_;
    if (timer_ == 0) {
        s.replace_self_with<set_screen>();
        // Someone lying on the floor looking away hears that the rest is over; a continue press
        // needs no such call.
        s.device().play(sound::snd_rest_over);
    } else {
        s.set_timer(countdown_timer, frames_per_tick);
    }
}

void rest_screen::act(shell& s, rest_action const& /*action*/) { s.replace_self_with<set_screen>(); }

void rest_screen::on_draw(canvas& c) const
{
    c.text(font::label, 320, 385, "Now Rest For");
    c.text(font::numbers, 320, 480, seconds_text_(timer_));
    c.text(font::label, 320, 630, "Seconds");
    c.draw(go_on);
}

}  // namespace corelyn
