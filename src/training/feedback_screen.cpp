// Counting the day, the reminder, the three choices with their step, and drawing.
#include "training/feedback_screen.h"

#include <array>
#include <cstddef>

#include "core/platform.h"
#include "store/save_store.h"
#include "training/reminder.h"
#include "training/result_screens.h"

namespace corelyn {
namespace {

using row = feedback_screen::row;

// The one screen whose bands include their lower bound.
constexpr row too_hard{.image = image::spr_too_hard,
                       .at = {320, 650},
                       .band = {.y = from_up_to(600, 700)},
                       .action = feedback_choice::too_hard};
constexpr row just_right{.image = image::spr_just_right,
                         .at = {320, 750},
                         .band = {.y = from_up_to(700, 800)},
                         .action = feedback_choice::just_right};
constexpr row too_easy{.image = image::spr_too_easy,
                       .at = {320, 850},
                       .band = {.y = from_up_to(800, 900)},
                       .action = feedback_choice::too_easy};

constexpr screen_table feedback_table{arming::timer_0, {too_hard, just_right, too_easy}};

constexpr std::string_view paragraph =
    "Just like a real personal trainer,\r\n"
    "the app adjusts the exercise regimen based on \r\n"
    "how taxing you think the number of sit ups were, \r\n"
    "which you just completed";

// The feedback screen hands over to the result screen that the day's step names.
struct result_maker {
    day_result id;
    void (*replace)(shell&);
};
constexpr std::array<result_maker, 3> result_makers{{
    {day_result::day_done, [](shell& s) { s.replace_self_with<day_done_screen>(); }},
    {day_result::level_done, [](shell& s) { s.replace_self_with<level_done_screen>(); }},
    {day_result::program_done, [](shell& s) { s.replace_self_with<program_done_screen>(); }},
}};
static_assert(covers_in_order<day_result>(result_makers), "every result has its screen, in enum order");

}  // namespace

feedback_screen::feedback_screen() : screen(kind::feedback_screen, feedback_table) {}

// The day counts as soon as the sets are done, whatever the user answers and even if the app ends
// before an answer. Its count, next day and entries are stored in one access, so they agree.
void feedback_screen::created(shell& s)
{
    globals& g = s.g();
    date_time const now = s.device().now();
    date_time const next_day = add_days(now, days_until_reminder);
    double day = 0;
    {
        auto store = s.store().open();
        day = store.read(keys::day);
        g.daysfollowed = day;
        g.nextworkout = next_day;
        store.write(keys::day, day + 1);
        store.write(keys::nextworkout, g.nextworkout);
        date_ = date_text(date_of(now));
        store.write(keys::date, day, date_);
        store.write(keys::dailytotal, day, g.dailytotal);
    }
    g.daysfollowed = day + 1;
    auto const saying =
        reminder_sayings[static_cast<std::size_t>(s.choose(static_cast<int>(reminder_sayings.size())))];
    s.device().schedule(
        notification{next_day, std::string(reminder_title), std::string(saying), std::string(reminder_data)});
}

// A stored value that is not a code has no next step: nothing is stored and the question stays.
void feedback_screen::act(shell& s, feedback_choice const& choice)
{
    auto const step = next_step(s.g().progress, choice);
    if (!step) {
        return;
    }
    {
        auto store = s.store().open();
        store.write(keys::progress, step->code);
    }
    result_makers[static_cast<std::size_t>(step->shows)].replace(s);
}

void feedback_screen::on_draw(canvas& c) const
{
    c.set_colour(colour::black);
    draw_header(c);
    c.text(font::body, 320, 350, paragraph);
    c.draw(too_hard);
    c.draw(just_right);
    c.draw(too_easy);
}

}  // namespace corelyn
