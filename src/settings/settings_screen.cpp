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

constexpr row main_menu{image::spr_main_menu, 320,     850,
                        {between(800, 900)},  at_once, {settings_choice::main_menu}};
constexpr row easy{image::spr_easy, 140, 430, {difficulty_y, between(60, 220)}, at_once, {difficulty, 1}};
constexpr row normal{image::spr_normal, 320, 430, {difficulty_y, between(240, 400)}, at_once,
                     {difficulty, 2}};
constexpr row hard{image::spr_hard, 500, 430, {difficulty_y, between(420, 580)}, at_once, {difficulty, 3}};
constexpr row level_1{image::spr_1, 90, 600, {level_y, between(60, 120)}, at_once, {level, 1}};
constexpr row level_2{image::spr_2, 157, 600, {level_y, between(127, 187)}, at_once, {level, 2}};
constexpr row level_3{image::spr_3, 224, 600, {level_y, between(194, 254)}, at_once, {level, 3}};
constexpr row level_4{image::spr_4, 291, 600, {level_y, between(261, 321)}, at_once, {level, 4}};
constexpr row level_5{image::spr_5, 358, 600, {level_y, between(328, 388)}, at_once, {level, 5}};
constexpr row level_6{image::spr_6, 424, 600, {level_y, between(394, 454)}, at_once, {level, 6}};
constexpr row level_7{image::spr_7, 490, 600, {level_y, between(460, 520)}, at_once, {level, 7}};
constexpr row level_8{image::spr_8, 556, 600, {level_y, between(526, 586)}, at_once, {level, 8}};
constexpr row reset{image::spr_reset_everthing, 320,     750,
                    {between(700, 800)},        at_once, {settings_choice::reset}};

// In the order the bands are tested.
constexpr std::array settings_buttons{main_menu, easy,    normal,  hard,    level_1, level_2, level_3,
                                      level_4,   level_5, level_6, level_7, level_8, reset};
static_assert(bands_are_disjoint(settings_buttons), "the settings' bands must not overlap");
static_assert(images_fit_their_bands(settings_buttons), "every settings image lies inside its band");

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

settings_screen::settings_screen() : screen(kind::settings_screen, settings_buttons, std::nullopt) {}

void settings_screen::created(shell& s)
{
    auto store = s.store().open();
    s.g().progress = store.read(keys::progress);
}

void settings_screen::act(shell& s, settings_action const& action)
{
    switch (action.what) {
        case settings_choice::main_menu: s.go_to_room(room::rm_start); break;
        case settings_choice::reset:
            s.create<reset_screen>();
            s.destroy_self();
            break;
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
    c.text_from(2, 230, 330, "Adjust Difficulty");
    c.text_from(2, 230, 500, "Adjust Level");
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
