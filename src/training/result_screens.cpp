// The result screens' buttons, their texts and what their bands do.
#include "training/result_screens.h"

#include <array>

#include "outreach/share_post.h"
#include "shell/links.h"
#include "store/ini_text.h"

namespace corelyn {
namespace {

using row = result_screen::row;
constexpr auto armed = arming_need::armed;

constexpr row go_on{image::spr_continue, 320, 850, {between(800, 900)}, armed, result_action::go_on};

// An ordinary day offers no share, so its full version button sits one row lower.
constexpr std::array day_buttons{
    row{image::spr_fullversion, 320, 750, {between(700, 800)}, armed, result_action::full_version},
    go_on,
};
static_assert(bands_are_disjoint(day_buttons), "the day result's bands must not overlap");
static_assert(images_fit_their_bands(day_buttons), "every day result image lies inside its band");

constexpr std::array achievement_buttons{
    row{image::spr_fullversion, 320, 650, {between(600, 700)}, armed, result_action::full_version},
    row{image::spr_fb, 320, 750, {between(700, 800)}, armed, result_action::share},
    go_on,
};
static_assert(bands_are_disjoint(achievement_buttons), "the level result's bands must not overlap");
static_assert(images_fit_their_bands(achievement_buttons), "every level result image lies inside its band");

constexpr std::string_view day_text =
    "You're done for today!\r\n"
    "Your feedback has been stored to adapt the program\r\n"
    "to your preferences. Remember to take a day of rest\r\n"
    "before your next training day\r\n"
    "\r\n"
    "To SPEED UP your progress, download our FULL version.";

constexpr std::string_view program_text =
    "Congratulations! \r\n"
    "You have justed completed our 8 level program.\r\n"
    "To continue training, download our FULL version.";

}  // namespace

void result_screen::act(shell& s, result_action const& action)
{
    switch (action) {
        case result_action::full_version:
            s.device().open_url(address_of(link::full_version, s.device().is_ios()));
            return;
        case result_action::share: s.create<share_post>(share_variant::level); return;
        case result_action::go_on:
            s.destroy_all(kind::share_post, name_of(share_variant::level));
            s.go_to_room(room::rm_record);
            return;
    }
}

void result_screen::draw_result(canvas& c, std::string_view text) const
{
    c.set_colour(colour::black);
    draw_header(c);
    c.text(3, 320, 350, text);
    for (row const& r : rows_) {
        c.draw(r);
    }
}

day_done_screen::day_done_screen() : result_screen(kind::day_done_screen, day_buttons) {}

void day_done_screen::on_draw(canvas& c) const { draw_result(c, day_text); }

level_done_screen::level_done_screen() : result_screen(kind::level_done_screen, achievement_buttons) {}

// The level is still the day's own, so it names the level just finished.
void level_done_screen::on_draw(canvas& c) const
{
    draw_result(c, "Congratulations! \r\nYou've already completed Level " + format_real(c.g.level) +
                       " !\r\nTo SPEED UP your progress, download our FULL version.");
}

program_done_screen::program_done_screen() : result_screen(kind::program_done_screen, achievement_buttons) {}

void program_done_screen::on_draw(canvas& c) const { draw_result(c, program_text); }

}  // namespace corelyn
