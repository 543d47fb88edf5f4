// A stand-in first screen: header, a short notice and a main menu button that acts at once.
#include "shell/placeholder_screen.h"

namespace corelyn {
namespace {

constexpr placeholder_screen::row main_menu{image::spr_main_menu, 320,           850, {between(800, 900)},
                                            arming_need::at_once, room::rm_start};
constexpr std::array placeholder_buttons{main_menu};
static_assert(images_fit_their_bands(placeholder_buttons), "the button lies inside its band");

}  // namespace

placeholder_screen::placeholder_screen(kind stands_for, std::optional<int> page)
    : screen(stands_for, placeholder_buttons, std::nullopt), page_(page)
{
}

void placeholder_screen::on_draw(canvas& c) const
{
    draw_header(c);
    c.text(2, 320, 450, "Coming soon");
    c.draw(main_menu);
}

}  // namespace corelyn
