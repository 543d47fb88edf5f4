// The main menu: its bands on their bounds, arming, links per platform and what it loads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/rooms.h"
#include "app_fixture.h"
#include "shell/links.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

// Inheriting the app fixture lets the tests use app, device, store, frames and press directly,
// with a new app for each test.
struct menu_test : ::testing::Test, testing::app_fixture {};

// At most one of the two results is set; with neither, the press must leave the menu as it is. The
// bounds are exclusive: 526 and 599 open the training room while 525 and 600 do nothing, and in
// the bottom row 404 is the last x for the settings.
struct band_case {
    int x;
    int y;
    std::optional<room> goes_to;
    std::optional<link> opens;
};

// Every bound of every band, and the points just inside them.
constexpr band_case band_cases[] = {
    {320, 100, {}, {}},
    {320, 525, {}, {}},
    {320, 526, room::rm_training, {}},
    {320, 599, room::rm_training, {}},
    {320, 600, {}, {}},
    {320, 601, {}, link::full_version},
    {320, 675, {}, {}},
    {320, 710, {}, link::fitness_community},
    {320, 745, {}, {}},
    {320, 780, room::rm_record, {}},
    {320, 815, {}, {}},
    {320, 900, {}, {}},
    {320, 950, {}, {}},
    {431, 850, {}, link::social_page},
    {430, 850, {}, {}},
    {405, 850, {}, {}},
    {404, 850, room::rm_setting, {}},
    {236, 850, room::rm_setting, {}},
    {235, 850, {}, {}},
    {230, 850, {}, {}},
    {229, 850, {}, link::more_apps},
    {0, 899, {}, link::more_apps},
    {639, 816, {}, link::social_page},
};

TEST_F(menu_test, each_band_acts_strictly_inside_its_bounds_on_both_platforms)
{
    for (bool const ios : {false, true}) {
        for (auto const& c : band_cases) {
            SCOPED_TRACE("ios " + std::to_string(ios) + " at " + std::to_string(c.x) + "," +
                         std::to_string(c.y));
            // Each case gets its own app because a press may leave the menu. Sixteen frames pass
            // first, so the press comes when the menu already takes its bands.
            testing::app_fixture run;
            run.device.ios = ios;
            run.frames(16);
            run.press(c.x, c.y);
            // The click is counted for every press, also one that hits no band.
            EXPECT_EQ(run.device.clicks, 1);
            EXPECT_EQ(run.app.current_room(), c.goes_to.value_or(room::rm_start));
            if (c.opens) {
                ASSERT_EQ(run.device.urls.size(), 1U);
                EXPECT_EQ(run.device.urls[0], address_of(*c.opens, ios));
            } else {
                EXPECT_TRUE(run.device.urls.empty());
            }
        }
    }
}

TEST_F(menu_test, more_apps_differs_by_platform_and_the_other_links_do_not)
{
    // The band test compares against address_of itself, so it could not notice if both platforms
    // got the same address; this test does.
    EXPECT_NE(address_of(link::more_apps, true), address_of(link::more_apps, false));
    for (link const l : {link::full_version, link::fitness_community, link::social_page}) {
        EXPECT_EQ(address_of(l, true), address_of(l, false));
    }
}

TEST_F(menu_test, takes_no_band_for_its_first_fifteen_frames_also_after_coming_back)
{
    frames(14);
    press(320, 570);  // frame 15
    EXPECT_EQ(app.current_room(), room::rm_start);
    EXPECT_EQ(device.clicks, 1);
    press(320, 850);  // frame 16: armed
    ASSERT_EQ(app.current_room(), room::rm_setting);

    press(320, 850);  // frame 17: the settings, which have no arming, lead home at once
    ASSERT_EQ(app.current_room(), room::rm_start);
    // The press in frame 17 also counts as the new menu's first frame, so 13 more reach frame 30
    // and the next press falls in its fifteenth. The press after that is its sixteenth and opens
    // the link.
    frames(13);
    press(320, 640);  // frame 31, the new menu's fifteenth
    EXPECT_TRUE(device.urls.empty());
    press(320, 640);
    EXPECT_EQ(device.urls.size(), 1U);
}

TEST_F(menu_test, creation_keeps_the_screen_on_sets_the_title_and_loads_the_next_workout)
{
    frames(1);
    EXPECT_EQ(device.screen_on, 1);
    EXPECT_EQ(app.g().title, "Dud Azevazo");
    EXPECT_EQ(app.g().nextworkout, device.clock);  // nothing stored yet: today

    date_time const stored = make_date_time({2027, 1, 4}, 18, 5);
    {
        // The block ends this store access before the app runs on. The running menu has already
        // loaded its value, so the new date shows only once the menu is created again, which also
        // raises the screen_on count to 2.
        auto s = store.open();
        s.write_real(keys::nextworkout.section, keys::nextworkout.name, stored);
    }
    frames(15);
    press(320, 570);  // to the training room, and back home from its first screen
    press(320, 850);
    EXPECT_EQ(device.screen_on, 2);
    EXPECT_EQ(app.g().nextworkout, stored);
}

TEST_F(menu_test, draws_the_header_first_and_animates_the_icon)
{
    frames(1);
    auto const& first = std::get<text_item>(app.drawing().items.at(0));
    EXPECT_EQ(first, (text_item{font::title, align::centre, 320, 230, colour::black, "Corelyn Dud Azevazo"}));
    // Reads the drawing anew on each call, since the frame number is wanted as of the latest
    // frame. The icon must be the second item, right after the header.
    auto const icon_frame = [this] { return std::get<image_item>(app.drawing().items.at(1)).frame; };
    int const at_start = icon_frame();
    bool changed = false;
    // Stops at the first change within 60 frames, so the test does not depend on the speed of the
    // animation.
    for (int i = 0; i < 60 && !changed; ++i) {
        frames(1);
        changed = icon_frame() != at_start;
    }
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace corelyn
