// The set screen's buttons, the completion of a set with its addition to the total, and drawing.
#include "training/set_screen.h"

#include <array>
#include <cassert>
#include <cstddef>

#include "core/number_text.h"
#include "store/save_store.h"
#include "training/feedback_screen.h"
#include "training/rest_screen.h"
#include "training/tutorial_screen.h"

namespace corelyn {
namespace {

using row = set_screen::row;

constexpr row done{
    .image = image::spr_done, .at = {320, 850}, .band = {.y = between(800, 900)}, .action = set_action::done};
constexpr row tutorial{.image = image::spr_tutorial,
                       .at = {320, 750},
                       .band = {.y = between(700, 800)},
                       .action = set_action::tutorial};

// Both bands need arming (`Done`), in the order the bands are tested.
constexpr screen_table set_table{arming::timer_0, {done, tutorial}};

// Each of the three sets is its own exercise, with its picture and its tutorial.
struct exercise {
    image picture;
    int tutorial;
};
constexpr std::array<exercise, 3> exercises{{
    {image::spr_1_200, 1},
    {image::spr_2_200, 2},
    {image::spr_3_200, 3},
}};

exercise const& exercise_of(double set)
{
    assert((set == 1 || set == 2 || set == 3) && "a set screen exists only while set 1, 2 or 3 is under way");
    return exercises[static_cast<std::size_t>(set) - 1];
}

// One open and close: the stored total is the base, so it only ever grows by one set at a time.
void add_to_total(shell& s, double repetitions)
{
    auto store = s.store().open();
    double const total = store.read(keys::total) + repetitions;
    store.write(keys::total, total);
    store.close();
    s.g().total = total;
}

}  // namespace

set_screen::set_screen() : screen(kind::set_screen, set_table) {}

void set_screen::created(shell& s)
{
    globals& g = s.g();
    g.dailytotal = g.set1 + g.set2 + g.set3;
}

void set_screen::act(shell& s, set_action const& action)
{
    if (action == set_action::tutorial) {
        s.replace_self_with<tutorial_screen>(exercise_of(s.g().set).tutorial);
        return;
    }
    complete_set(s);
}

// The third set creates the feedback screen before it adds to the total: that screen's creation
// counts the day in an access of its own, and the store takes one access at a time.
void set_screen::complete_set(shell& s)
{
    globals& g = s.g();
    if (g.set == 1 && !checked_) {
        rest_after(s, g.set1, g.set2);
    }
    if (g.set == 2 && !checked_) {
        rest_after(s, g.set2, g.set3);
    }
    if (g.set == 3 && !checked_) {
        s.replace_self_with<feedback_screen>();
        add_to_total(s, g.set3);
    }
}

// After sets 1 and 2: the next set's count is ready for the set screen that follows the rest.
void set_screen::rest_after(shell& s, double finished, double next_count)
{
    s.g().display = next_count;
    s.g().set += 1;
    checked_ = true;
    s.replace_self_with<rest_screen>();
    add_to_total(s, finished);
}

void set_screen::on_draw(canvas& c) const
{
    c.text(font::label, 320, 285, "Please Complete");
    c.text(font::numbers, 320, 400, display_text_(c.g.display));
    c.draw(exercise_of(c.g.set).picture, 320, 580);
    c.draw(done);
    c.draw(tutorial);
}

}  // namespace corelyn
