// The result screens' buttons, their texts and what their bands do.
#include "training/result_screens.h"

#include <array>

#include "core/number_text.h"
#include "outreach/share_post.h"
#include "shell/links.h"

namespace corelyn {
namespace {

using row = result_screen::row;

// Both tables end with this row, so the button that leads on keeps its place and its band on all
// three screens.
constexpr row go_on{.image = image::spr_continue,
                    .at = {320, 850},
                    .band = {.y = between(800, 900)},
                    .action = result_action::go_on};

// An ordinary day offers no share, so its full version button sits one row lower.
constexpr screen_table day_table{arming::timer_0,
                                 {
                                     {.image = image::spr_fullversion,
                                      .at = {320, 750},
                                      .band = {.y = between(700, 800)},
                                      .action = result_action::full_version},
                                     go_on,
                                 }};

// Share takes the band that the full version button has on an ordinary day, and that button moves
// up by 100. A tap at y 750 therefore shares here but opens the link on the day screen.
constexpr screen_table achievement_table{arming::timer_0,
                                         {
                                             {.image = image::spr_fullversion,
                                              .at = {320, 650},
                                              .band = {.y = between(600, 700)},
                                              .action = result_action::full_version},
                                             {.image = image::spr_fb,
                                              .at = {320, 750},
                                              .band = {.y = between(700, 800)},
                                              .action = result_action::share},
                                             go_on,
                                         }};

constexpr std::string_view day_text =
    "You're done for today!\r\n"
    "Your feedback has been stored to adapt the program\r\n"
    "to your preferences. Remember to take a day of rest\r\n"
    "before your next training day\r\n"
    "\r\n"
    "To SPEED UP your progress, download our FULL version.";

// The 8 is plain text and is not derived from last_level in progression.h, so the two must change
// together.
constexpr std::string_view program_text =
    "Congratulations! \r\n"
    "You have justed completed our 8 level program.\r\n"
    "To continue training, download our FULL version.";

}  // namespace

// One handler serves all three screens. The table given to the constructor decides which actions
// can arrive, so share never comes from the day screen, whose table has no such row.
void result_screen::act(shell& s, result_action const& action)
{
    switch (action) {
        case result_action::full_version:
            s.device().open_url(address_of(link::full_version, s.device().is_ios()));
            return;
        // The post is created beside this screen, which stays, so the user can still go on
        // afterwards.
        case result_action::share: s.create<share_post>(share_variant::level); return;
        case result_action::go_on:
            // Posts are found by kind and by the name of their variant, so this variant must stay
            // the one that the share case creates. The removal comes before the room change.
            s.destroy_all(kind::share_post, name_of(share_variant::level));
            s.go_to_room(room::rm_record);
            return;
    }
}

// The buttons come from rows(), the same table that supplies the bands, so a row added to a table
// is drawn without a change here.
void result_screen::draw_result(canvas& c, std::string_view text) const
{
    c.set_colour(colour::black);
    draw_header(c);
    c.text(font::body, 320, 350, text);
    for (row const& r : rows()) {
        c.draw(r);
    }
}

day_done_screen::day_done_screen() : result_screen(kind::day_done_screen, day_table) {}

void day_done_screen::on_draw(canvas& c) const { draw_result(c, day_text); }

level_done_screen::level_done_screen() : result_screen(kind::level_done_screen, achievement_table) {}

// The level is still the day's own, so it names the level just finished.
void level_done_screen::on_draw(canvas& c) const
{
    // The lambda builds the message from the level it is handed, so level 3 reads "Level 3 !".
    // Anything else the text came to depend on would not make the memo build it again.
    draw_result(c, text_(c.g.level, [](double level) {
                    return "Congratulations! \r\nYou've already completed Level " + whole_text(level) +
                           " !\r\nTo SPEED UP your progress, download our FULL version.";
                }));
}

program_done_screen::program_done_screen() : result_screen(kind::program_done_screen, achievement_table) {}

void program_done_screen::on_draw(canvas& c) const { draw_result(c, program_text); }

}  // namespace corelyn
