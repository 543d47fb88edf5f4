// The training overview's buttons, loading, fitness test and drawing.
#include "training/plan_screen.h"

#include <string>

#include "core/number_text.h"
#include "store/save_store.h"
#include "training/fitness_test.h"
#include "training/set_screen.h"
#include "training/training_plan.h"

namespace corelyn {
namespace {

using row = plan_screen::row;

// The overview has no arming: both bands act from its first frame.
constexpr row start{.image = image::spr_start_today,
                    .at = {320, 750},
                    .band = {.y = between(700, 800)},
                    .needs = arming_need::at_once,
                    .action = start_workout{}};
constexpr row main_menu{.image = image::spr_main_menu,
                        .at = {320, 850},
                        .band = {.y = between(800, 900)},
                        .needs = arming_need::at_once,
                        .action = room::rm_start};

constexpr screen_table plan_table{arming::none, {start, main_menu}};

// The counts of a fresh overview, before the plan of a valid code replaces them: those of 111.
constexpr plan_row creation_plan{4, 3, 3, 1};

std::string count_text(double count) { return whole_text(count) + "x"; }

}  // namespace

plan_screen::plan_screen() : screen(kind::plan_screen, plan_table) {}

void plan_screen::created(shell& s)
{
    globals& g = s.g();
    {
        auto store = s.store().open();
        g.firsttime = store.read(keys::firsttime);
        g.progress = store.read(keys::progress);
        g.total = store.read(keys::total);
        g.daysfollowed = store.read(keys::day);
    }
    g.set1 = creation_plan.set1;
    g.set2 = creation_plan.set2;
    g.set3 = creation_plan.set3;
    g.level = creation_plan.level;
    if (g.firsttime == 1) {
        msg_ = s.device().open_integer_dialog(fitness_test_prompt, fitness_test_preset);
    }
}

// The counts follow the code every frame, so a fitness test answered while the overview shows
// changes them at once.
void plan_screen::on_step(shell& s)
{
    if (auto const plan = plan_for(s.g().progress)) {
        s.g().set1 = plan->set1;
        s.g().set2 = plan->set2;
        s.g().set3 = plan->set3;
        s.g().level = plan->level;
    }
}

// A cancelled test stores nothing, so it is asked again at the next entry.
void plan_screen::on_dialog(shell& s, dialog_answer const& answer)
{
    if (!msg_ || answer.request != *msg_ || !answer.confirmed) {
        return;
    }
    s.g().beginningset = answer.number;
    auto store = s.store().open();
    store.write(keys::firsttime, 0);
    s.g().progress = fitness_test_code(answer.number);
    store.write(keys::progress, s.g().progress);
}

void plan_screen::act(shell& s, plan_action const& action)
{
    if (auto const* target = std::get_if<room>(&action)) {
        s.go_to_room(*target);
        return;
    }
    s.g().display = s.g().set1;
    s.g().set = 1;
    s.replace_self_with<set_screen>();
}

void plan_screen::on_draw(canvas& c) const
{
    draw_header(c);
    c.text(font::label, 320, 350, "Progress of Level ", level_text_(c.g.level));
    // A stored value that is not a code shows no bar.
    if (auto const stage = stage_for(c.g.progress)) {
        c.draw(stage->bar, 320, 450);
        c.set_colour(colour::white);
        c.text(font::label, 320, 430, stage->percent_text);
    }
    c.set_colour(colour::black);
    c.text(font::label, 320, 550, "Set Of Sit Ups For Today");
    c.text(font::label, 120, 600, set_texts_[0](c.g.set1, count_text));
    c.text(font::label, 280, 600, set_texts_[1](c.g.set2, count_text));
    c.text(font::label, 420, 600, set_texts_[2](c.g.set3, count_text));
    c.draw(image::spr_1_100, 185, 620);
    c.draw(image::spr_2_100, 345, 620);
    c.draw(image::spr_3_100, 495, 620);
    c.draw(start);
    c.draw(main_menu);
}

}  // namespace corelyn
