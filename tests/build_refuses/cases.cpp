// What the build must refuse, one case for each CASE_ name: screen tables with a fault, and a header
// of a layer above the one compiling. build_refuses.sh compiles each case alone.
#include "shell/screen_table.h"

namespace corelyn {

enum class act { first, second };

#if defined(CASE_a_sound_table)
constexpr screen_table<act, 2> table{
    arming::timer_0,
    {{.image = image::spr_done, .at = {320, 850}, .band = {.y = between(800, 900)}, .action = act::first},
     {.band = {.y = between(700, 800)}, .needs = arming_need::at_once, .action = act::second}}};
#elif defined(CASE_an_armed_band_on_a_screen_without_arming)
constexpr screen_table<act, 2> table{
    arming::none,
    {{.image = image::spr_done, .at = {320, 850}, .band = {.y = between(800, 900)}, .action = act::first},
     {.band = {.y = between(700, 800)}, .needs = arming_need::at_once, .action = act::second}}};
#elif defined(CASE_a_screen_armed_but_no_band_waits_for_it)
constexpr screen_table<act, 1> table{
    arming::timer_1,
    {{.band = {.y = between(700, 800)}, .needs = arming_need::at_once, .action = act::first}}};
#elif defined(CASE_two_bands_overlap)
// The same bound twice on bands whose lower bounds count: 800 is in both.
constexpr screen_table<act, 2> table{arming::timer_0,
                                     {{.band = {.y = from_up_to(700, 801)}, .action = act::first},
                                      {.band = {.y = from_up_to(800, 900)}, .action = act::second}}};
#elif defined(CASE_an_image_reaches_outside_its_band)
// The 80 units high button at y = 850 reaches from 810 to 889, past the band's end at 880.
constexpr screen_table<act, 1> table{
    arming::timer_0,
    {{.image = image::spr_done, .at = {320, 850}, .band = {.y = between(800, 880)}, .action = act::first}}};
#elif defined(CASE_No_such_file_or_directory)
// The shell stands below every screen folder, so none of their headers is in its reach.
#include "training/set_screen.h"
#endif

}  // namespace corelyn
