// The reset screen's two buttons, both ending in a restart, and its question.
#include "settings/reset_screen.h"

#include "store/save_store.h"

namespace corelyn {
namespace {

using row = reset_screen::row;

// The press on the settings' reset band lands where this erases everything; the arming delay
// keeps that press from being taken here.
constexpr row reset_band{.image = image::spr_reset_everthing,
                         .at = {320, 750},
                         .band = {.y = between(700, 800)},
                         .action = reset_action::erase_and_restart};
constexpr row main_menu{.image = image::spr_main_menu,
                        .at = {320, 850},
                        .band = {.y = between(800, 900)},
                        .action = reset_action::restart};

constexpr screen_table reset_table{arming::timer_0, {reset_band, main_menu}};

}  // namespace

reset_screen::reset_screen() : screen(kind::reset_screen, reset_table) {}

void reset_screen::act(shell& s, reset_action const& action)
{
    if (action == reset_action::erase_and_restart) {
        // Only the save file goes; a file that is already missing counts as deleted, and a failed
        // delete is not reported: either way the app starts afresh.
        (void)s.store().remove();
        s.g().nextworkout = s.device().now();
    }
    s.restart();
}

void reset_screen::on_draw(canvas& c) const
{
    draw_header(c);
    c.text(font::label, 320, 380, "Are You Sure \r\nYou Want To Reset Everything?");
    c.draw(reset_band);
    c.draw(main_menu);
}

}  // namespace corelyn
