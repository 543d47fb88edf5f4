// The three tutorials' pages, paging with a fresh arming delay after each turn, and drawing.
#include "training/tutorial_screen.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>

#include "training/set_screen.h"

namespace corelyn {
namespace {

using row = tutorial_screen::row;

constexpr row go_on{.image = image::spr_continue,
                    .at = {320, 750},
                    .band = {.y = between(700, 800)},
                    .action = tutorial_action::turn_page};
// Leaving needs no arming: the user may close a tutorial at any moment.
constexpr row done{.image = image::spr_done,
                   .at = {320, 850},
                   .band = {.y = between(800, 900)},
                   .needs = arming_need::at_once,
                   .action = tutorial_action::done};

constexpr screen_table tutorial_table{arming::timer_0, {go_on, done}};

struct page {
    std::string_view label;
    image picture;
};

constexpr std::array regular_pages{
    page{"Starting Position:", image::spr_1_startingposition},
    page{"Muscle Contraction:", image::spr_1_musclecontraction},
    page{"Muscle Involved:", image::spr_1_muscleinvolved},
};
constexpr std::array upper_abs_pages{
    page{"Starting Position:", image::spr_2_startingposition},
    page{"Muscle Contraction:", image::spr_2_musclecontraction},
    page{"Muscle Involved:", image::spr_2_muscleinvolved},
};
// The third exercise has two moves to contract, each with its own picture.
constexpr std::array lower_pages{
    page{"Starting Position:", image::spr_3_startingposition},
    page{"Muscle Contraction:", image::spr_3_musclecontraction},
    page{"Muscle Contraction:", image::spr_3_musclecontraction2},
    page{"Muscle Involved:", image::spr_3_muscleinvolved},
};

struct tutorial {
    std::string_view title;
    std::span<page const> pages;
};
constexpr std::array<tutorial, 3> tutorials{{
    {"Regular Sit Up", regular_pages},
    {"Upper Abs Sit Up", upper_abs_pages},
    {"Lower Dud Azevazo", lower_pages},
}};

tutorial const& tutorial_of(int number) { return tutorials[static_cast<std::size_t>(number) - 1]; }

}  // namespace

tutorial_screen::tutorial_screen(int tutorial)
    : screen(kind::tutorial_screen, tutorial_table), tutorial_(tutorial)
{
    assert(tutorial >= 1 && tutorial <= static_cast<int>(tutorials.size()) && "there are three tutorials");
}

// Each turn disarms continue again, so a quick double tap turns one page only. Past the last
// page the tutorial ends as done would.
void tutorial_screen::act(shell& s, tutorial_action const& action)
{
    if (action == tutorial_action::turn_page) {
        rearm(s);
        ++page_;
        if (page_ > static_cast<int>(tutorial_of(tutorial_).pages.size())) {
            s.replace_self_with<set_screen>();
        }
        return;
    }
    s.replace_self_with<set_screen>();
}

void tutorial_screen::on_draw(canvas& c) const
{
    tutorial const& shown = tutorial_of(tutorial_);
    page const& current = shown.pages[static_cast<std::size_t>(page_) - 1];
    c.text(font::title, 320, 230, shown.title);
    c.text(font::body, 320, 330, current.label);
    c.draw(current.picture, 320, 530);
    c.draw(go_on);
    c.draw(done);
}

}  // namespace corelyn
