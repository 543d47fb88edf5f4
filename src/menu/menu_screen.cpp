// The main menu's buttons, creation steps and drawing.
#include "menu/menu_screen.h"

#include "store/save_store.h"

namespace corelyn {
namespace {

using row = menu_screen::row;
constexpr auto armed = arming_need::armed;

// With both bounds of between left out, this band takes y 526 to 599 over the whole width, and the
// next one starts at 601, so a press at y 600 lands on no button.
constexpr row training{image::spr_training, 320, 570, {between(525, 600)}, armed, room::rm_training};
constexpr row full_version{image::spr_fullversion, 320, 640, {between(600, 675)}, armed, link::full_version};
constexpr row community{image::spr_fitnesscommunity, 320,   710,
                        {between(675, 745)},         armed, link::fitness_community};
constexpr row record{image::spr_record, 320, 780, {between(745, 815)}, armed, room::rm_record};
// The bottom three share y 816 to 899 and are told apart by x: up to 229, 236 to 404, and from
// 431. Presses in the gaps between those ranges do nothing.
constexpr row social_page{image::spr_fb_icon, 500, 850, {between(815, 900), above(430)}, armed,
                          link::social_page};
constexpr row more_apps{image::spr_moreapps, 140, 850, {between(815, 900), below(230)}, armed,
                        link::more_apps};
constexpr row settings{image::spr_setting, 320, 850, {between(815, 900), between(235, 405)}, armed,
                       room::rm_setting};

// In the order the bands are tested.
constexpr std::array menu_buttons{training,    full_version, community, record,
                                  social_page, more_apps,    settings};
static_assert(bands_are_disjoint(menu_buttons), "the menu's bands must not overlap");
static_assert(images_fit_their_bands(menu_buttons), "every menu image lies inside its band");

// The icon turns one frame every eight frames of the menu's life.
constexpr long icon_frame_period = 8;

}  // namespace

menu_screen::menu_screen() : screen(kind::menu_screen, menu_buttons, 0) {}

void menu_screen::created(shell& s)
{
    s.device().keep_screen_on();
    s.g().title = "Dud Azevazo";
    auto store = s.store().open();
    s.g().nextworkout = store.read(keys::nextworkout);
}

void menu_screen::act(shell& s, menu_action const& action)
{
    // An action holds either a room or a link. A third alternative would need its own branch,
    // since std::get throws when the link is not the one held.
    if (auto const* target = std::get_if<room>(&action)) {
        s.go_to_room(*target);
    } else {
        // The platform is asked at the moment the band is taken.
        s.device().open_url(address_of(std::get<link>(action), s.device().is_ios()));
    }
}

void menu_screen::on_draw(canvas& c) const
{
    draw_header(c);
    int const icon_frames = info(image::spr_icon).frames;
    // At age 17, 17 / 8 gives 2, so the third frame shows, wrapped by the frame count, which must
    // not be zero.
    c.draw(image::spr_icon, 320, 400, static_cast<int>((age() / icon_frame_period) % icon_frames));
    // A button added to menu_buttons must be drawn here too. The order is free, as each image
    // stays inside its own band.
    c.draw(training);
    c.draw(full_version);
    c.draw(community);
    c.draw(record);
    c.draw(settings);
    c.draw(more_apps);
    c.draw(social_page);
}

}  // namespace corelyn
