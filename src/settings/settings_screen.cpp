// The settings screen's bands, the rule that rewrites the progress code, and its drawing.
#include "settings/settings_screen.h"

#include <optional>

#include "settings/reset_screen.h"
#include "store/save_store.h"
#include "training/progress_code.h"

namespace corelyn {
namespace {

using row = settings_screen::row;
// The screen has no arming: every band acts from the first press.
constexpr auto at_once = arming_need::at_once;
constexpr auto difficulty = settings_choice::difficulty;
constexpr auto level = settings_choice::level;

constexpr span difficulty_y = between(400, 460);
constexpr span level_y = between(570, 630);

constexpr row main_menu{.image = image::spr_main_menu,
                        .at = {320, 850},
                        .band = {.y = between(800, 900)},
                        .needs = at_once,
                        .action = {settings_choice::main_menu}};
constexpr row easy{.image = image::spr_easy,
                   .at = {140, 430},
                   .band = {.x = between(60, 220), .y = difficulty_y},
                   .needs = at_once,
                   .action = {difficulty, 1}};
constexpr row normal{.image = image::spr_normal,
                     .at = {320, 430},
                     .band = {.x = between(240, 400), .y = difficulty_y},
                     .needs = at_once,
                     .action = {difficulty, 2}};
constexpr row hard{.image = image::spr_hard,
                   .at = {500, 430},
                   .band = {.x = between(420, 580), .y = difficulty_y},
                   .needs = at_once,
                   .action = {difficulty, 3}};
constexpr row level_1{.image = image::spr_1,
                      .at = {90, 600},
                      .band = {.x = between(60, 120), .y = level_y},
                      .needs = at_once,
                      .action = {level, 1}};
constexpr row level_2{.image = image::spr_2,
                      .at = {157, 600},
                      .band = {.x = between(127, 187), .y = level_y},
                      .needs = at_once,
                      .action = {level, 2}};
constexpr row level_3{.image = image::spr_3,
                      .at = {224, 600},
                      .band = {.x = between(194, 254), .y = level_y},
                      .needs = at_once,
                      .action = {level, 3}};
constexpr row level_4{.image = image::spr_4,
                      .at = {291, 600},
                      .band = {.x = between(261, 321), .y = level_y},
                      .needs = at_once,
                      .action = {level, 4}};
constexpr row level_5{.image = image::spr_5,
                      .at = {358, 600},
                      .band = {.x = between(328, 388), .y = level_y},
                      .needs = at_once,
                      .action = {level, 5}};
constexpr row level_6{.image = image::spr_6,
                      .at = {424, 600},
                      .band = {.x = between(394, 454), .y = level_y},
                      .needs = at_once,
                      .action = {level, 6}};
constexpr row level_7{.image = image::spr_7,
                      .at = {490, 600},
                      .band = {.x = between(460, 520), .y = level_y},
                      .needs = at_once,
                      .action = {level, 7}};
constexpr row level_8{.image = image::spr_8,
                      .at = {556, 600},
                      .band = {.x = between(526, 586), .y = level_y},
                      .needs = at_once,
                      .action = {level, 8}};
constexpr row reset{.image = image::spr_reset_everthing,
                    .at = {320, 750},
                    .band = {.y = between(700, 800)},
                    .needs = at_once,
                    .action = {settings_choice::reset}};

// In the order the bands are tested.
constexpr screen_table settings_table{arming::none,
                                      {main_menu, easy, normal, hard, level_1, level_2, level_3, level_4,
                                       level_5, level_6, level_7, level_8, reset}};

// The eleven choice images, in drawing order: the difficulties, then the levels.
constexpr std::array choices{easy,    normal,  hard,    level_1, level_2, level_3,
                             level_4, level_5, level_6, level_7, level_8};

// The code after a difficulty or level choice: the chosen digit changes, the other two and the
// stage stay. Nothing for a stored value that is not a code.
std::optional<int> code_after(double progress, settings_action const& choice)
{
    auto const code = as_code(progress);
    if (!code) {
        return std::nullopt;
    }
    if (choice.what == difficulty) {
        return make_code(code_level(*code), code_stage(*code), choice.value);
    }
    return make_code(choice.value, code_stage(*code), code_difficulty(*code));
}

// Which digit of the code a choice image stands for.
int chosen_value(int code, settings_action const& choice)
{
    return choice.what == difficulty ? code_difficulty(code) : code_level(code);
}

}  // namespace

settings_screen::settings_screen() : screen(kind::settings_screen, settings_table) {}

void settings_screen::created(shell& s)
{
    auto store = s.store().open();
    s.g().progress = store.read(keys::progress);
}

void settings_screen::act(shell& s, settings_action const& action)
{
    switch (action.what) {
        case settings_choice::main_menu: s.go_to_room(room::rm_start); break;
        case settings_choice::reset: s.replace_self_with<reset_screen>(); break;
        case settings_choice::difficulty:
        case settings_choice::level:
            if (auto const code = code_after(s.g().progress, action)) {
                // Written on every choice, also one that keeps the code: the store itself skips
                // rewriting a file whose text would not change.
                s.g().progress = *code;
                auto store = s.store().open();
                store.write(keys::progress, *code);
                store.close();
            }
            break;
    }
}

void settings_screen::on_draw(canvas& c) const
{
    draw_header(c);
    c.text_from(font::label, 230, 330, "Adjust Difficulty");
    c.text_from(font::label, 230, 500, "Adjust Level");
    // A value that is not a code selects nothing, so none of the choices is drawn.
    if (auto const code = as_code(c.g.progress)) {
        for (row const& choice : choices) {
            c.draw(choice, chosen_value(*code, choice.action) == choice.action.value ? 0 : 1);
        }
    }
    c.draw(reset);
    c.draw(main_menu);
}

}  // namespace corelyn
