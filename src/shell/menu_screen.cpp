// The main menu's buttons, creation steps and drawing.
#include "shell/menu_screen.h"

#include "store/save_store.h"

namespace corelyn {
namespace {

using row = menu_screen::row;

// The bands are stacked edge to edge: this one ends at y 600, where full_version's begins. The
// table check stops the build on an overlap, so moving an edge may mean moving its neighbour's.
constexpr row training{.image = image::spr_training,
                       .at = {320, 570},
                       .band = {.y = between(525, 600)},
                       .action = room::rm_training};
constexpr row full_version{.image = image::spr_fullversion,
                           .at = {320, 640},
                           .band = {.y = between(600, 675)},
                           .action = link::full_version};
constexpr row community{.image = image::spr_fitnesscommunity,
                        .at = {320, 710},
                        .band = {.y = between(675, 745)},
                        .action = link::fitness_community};
constexpr row record{.image = image::spr_record,
                     .at = {320, 780},
                     .band = {.y = between(745, 815)},
                     .action = room::rm_record};
// This row and the next two share y 815 to 900 and are told apart by x alone. A press between
// them, such as at x 420, opens nothing but still plays the click.
constexpr row social_page{.image = image::spr_fb_icon,
                          .at = {500, 850},
                          .band = {.x = above(430), .y = between(815, 900)},
                          .action = link::social_page};
constexpr row more_apps{.image = image::spr_moreapps,
                        .at = {140, 850},
                        .band = {.x = below(230), .y = between(815, 900)},
                        .action = link::more_apps};
constexpr row settings{.image = image::spr_setting,
                       .at = {320, 850},
                       .band = {.x = between(235, 405), .y = between(815, 900)},
                       .action = room::rm_setting};

// Every band needs arming, in the order the bands are tested.
constexpr screen_table menu_table{
    arming::timer_0, {training, full_version, community, record, social_page, more_apps, settings}};

// The icon turns one frame every eight frames of the menu's life.
constexpr long icon_frame_period = 8;

}  // namespace

menu_screen::menu_screen() : screen(kind::menu_screen, menu_table) {}

void menu_screen::created(shell& s)
{
    s.device().keep_screen_on();
    // The title is shared state that draw_header appends to its own text; a restart resets it, so
    // each new menu sets it again.
    s.g().title = "Dud Azevazo";
    auto store = s.store().open();
    s.g().nextworkout = store.read(keys::nextworkout);
}

void menu_screen::act(shell& s, menu_action const& action)
{
    if (auto const* target = std::get_if<room>(&action)) {
        // This only records the target; the room is entered once the press handler has returned,
        // so the click still plays.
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
    // With a three-frame image, age 20 gives 20 / 8 = 2, and age 24 gives 3 % 3 = 0, the first
    // frame again.
    c.draw(image::spr_icon, 320, 400, static_cast<int>((age() / icon_frame_period) % icon_frames));
    // A row needs a draw here as well as its place in menu_table; without it the band would take
    // presses unseen.
    c.draw(training);
    c.draw(full_version);
    c.draw(community);
    c.draw(record);
    c.draw(settings);
    c.draw(more_apps);
    c.draw(social_page);
}

}  // namespace corelyn
