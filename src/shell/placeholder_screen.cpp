// A stand-in first screen: header, a short notice and a main menu button that acts at once.
#include "shell/placeholder_screen.h"

#include "shell/screen.h"

namespace corelyn {
namespace {

constexpr std::array<band<room>, 1> placeholder_bands{{
    {span{800, 900}, whole_width, false, room::rm_start},
}};

}  // namespace

void placeholder_screen::on_press(shell& s, point p)
{
    take_bands(placeholder_bands, p, false, [&s](room target) { s.go_to_room(target); });
    s.play_click();
}

void placeholder_screen::on_draw(canvas& c) const
{
    draw_header(c);
    c.text(2, 320, 450, "Coming soon");
    c.draw(image::spr_main_menu, 320, 850);
}

}  // namespace corelyn
