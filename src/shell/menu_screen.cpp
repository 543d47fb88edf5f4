// The main menu's creation steps, bands and drawing.
#include "shell/menu_screen.h"

#include <variant>

#include "shell/links.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

// A band either changes the room or opens a web page.
using menu_action = std::variant<room, link>;

constexpr span row(int lo, int hi) { return {lo, hi}; }

constexpr std::array<band<menu_action>, 7> menu_bands{{
    {row(525, 600), whole_width, true, room::rm_training},
    {row(600, 675), whole_width, true, link::full_version},
    {row(675, 745), whole_width, true, link::fitness_community},
    {row(745, 815), whole_width, true, room::rm_record},
    {row(815, 900), row(430, INT_MAX), true, link::social_page},
    {row(815, 900), row(INT_MIN, 230), true, link::more_apps},
    {row(815, 900), row(235, 405), true, room::rm_setting},
}};
static_assert(bands_are_disjoint(menu_bands), "the menu's bands must not overlap");

// The icon turns one frame every eight frames of the menu's life.
constexpr long icon_frame_period = 8;

}  // namespace

void menu_screen::on_create(shell& s)
{
    con.start(s);
    s.device().keep_screen_on();
    s.g().title = "Dud Azevazo";
    auto store = s.store().open();
    s.g().nextworkout = store.read_real(keys::save1, keys::nextworkout, s.device().now());
}

void menu_screen::on_timer(shell&, int timer) { con.on_timer(timer); }

void menu_screen::on_press(shell& s, point p)
{
    take_bands(menu_bands, p, con.armed(), [&s](menu_action const& action) {
        if (auto const* target = std::get_if<room>(&action)) {
            s.go_to_room(*target);
        } else {
            // The platform is asked at the moment the band is taken.
            s.device().open_url(address_of(std::get<link>(action), s.device().is_ios()));
        }
    });
    s.play_click();
}

void menu_screen::on_draw(canvas& c) const
{
    draw_header(c);
    int const icon_frames = info(image::spr_icon).frames;
    c.draw(image::spr_icon, 320, 400, static_cast<int>((age() / icon_frame_period) % icon_frames));
    c.draw(image::spr_training, 320, 570);
    c.draw(image::spr_fullversion, 320, 640);
    c.draw(image::spr_fitnesscommunity, 320, 710);
    c.draw(image::spr_record, 320, 780);
    c.draw(image::spr_setting, 320, 850);
    c.draw(image::spr_moreapps, 140, 850);
    c.draw(image::spr_fb_icon, 500, 850);
}

}  // namespace corelyn
