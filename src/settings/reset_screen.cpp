// The reset screen's two buttons, both ending in a restart, and its question.
#include "settings/reset_screen.h"

#include "store/save_store.h"

namespace corelyn {
namespace {

using row = reset_screen::row;
constexpr auto armed = arming_need::armed;

// The press on the settings' reset band lands where this erases everything; the arming delay
// keeps that press from being taken here.
constexpr row reset_band{image::spr_reset_everthing, 320,   750,
                         {between(700, 800)},        armed, reset_action::erase_and_restart};
constexpr row main_menu{image::spr_main_menu, 320, 850, {between(800, 900)}, armed, reset_action::restart};

constexpr std::array reset_buttons{reset_band, main_menu};
static_assert(bands_are_disjoint(reset_buttons), "the reset screen's bands must not overlap");
static_assert(images_fit_their_bands(reset_buttons), "every reset image lies inside its band");

}  // namespace

reset_screen::reset_screen() : screen(kind::reset_screen, reset_buttons, 0) {}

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
    c.text(2, 320, 380, "Are You Sure \r\nYou Want To Reset Everything?");
    c.draw(reset_band);
    c.draw(main_menu);
}

}  // namespace corelyn
