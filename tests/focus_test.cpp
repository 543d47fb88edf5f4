// The keyboard's focus: where Tab and the arrows move it, where it starts on a screen, and that a
// key press is a press at the band's centre under every rule of the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "app_fixture.h"
#include "core/focus.h"
#include "platform/replay/replay_driver.h"
#include "test_support.h"

namespace corelyn {
namespace {

focus_target pill(int x, int y, int width, int height, bool waits = true)
{
    rect const area = rect_at(x, y, width, height);
    return {area, area, waits};
}

// A column of two wide buttons over a row of three, listed out of their left-to-right order, as
// the main menu's table lists its bottom row.
enum place : std::size_t { top, middle, right, left, centre };
std::vector<focus_target> const column_and_row{
    pill(100, 100, 440, 56), pill(100, 200, 440, 56), pill(430, 300, 138, 64),
    pill(70, 300, 138, 64),  pill(250, 300, 138, 64),
};

// A ring over the buttons with the ring already showing and the focus on `at`.
focus_ring shown_at(std::vector<focus_target> const& buttons, std::size_t at)
{
    focus_ring ring;
    ring.show(1, buttons);
    ring.set_visible(true);
    ring.focus(at);
    return ring;
}

TEST(focus_ring, tab_follows_the_order_of_the_buttons_and_wraps_around)
{
    focus_ring ring = shown_at(column_and_row, top);
    std::vector<std::size_t> visited;
    for (int i = 0; i < 5; ++i) {
        ring.key(focus_key::next);
        visited.push_back(*ring.focused());
    }
    EXPECT_EQ(visited, (std::vector<std::size_t>{middle, right, left, centre, top}));
    ring.key(focus_key::previous);
    EXPECT_EQ(ring.focused(), centre);
}

TEST(focus_ring, arrows_go_to_the_nearest_button_that_lines_up_and_stay_where_none_does)
{
    struct move {
        std::size_t from;
        focus_key key;
        std::size_t to;
    };
    move const moves[] = {
        {top, focus_key::down, middle},
        {middle, focus_key::down, centre},  // all three line up below; the nearest across wins
        {centre, focus_key::left, left},
        {centre, focus_key::right, right},
        {left, focus_key::up, middle},
        {right, focus_key::up, middle},
        {middle, focus_key::up, top},
        {top, focus_key::up, top},
        {left, focus_key::left, left},
        {left, focus_key::down, left},
        {top, focus_key::left, top},  // the row below is to the left, but does not line up
    };
    for (move const& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.from << " " << static_cast<int>(m.key));
        focus_ring ring = shown_at(column_and_row, m.from);
        EXPECT_EQ(ring.key(m.key), std::nullopt);
        EXPECT_EQ(ring.focused(), m.to);
    }
}

TEST(focus_ring, the_first_key_only_shows_the_ring_and_a_pointer_hides_it)
{
    focus_ring ring;
    ring.show(1, column_and_row);
    EXPECT_EQ(ring.ring(), std::nullopt) << "hidden until a key";
    ring.key(focus_key::next);
    EXPECT_EQ(ring.focused(), top) << "the first key moves nothing it could not show";
    EXPECT_EQ(ring.ring(), column_and_row[top]);
    ring.key(focus_key::next);
    EXPECT_EQ(ring.focused(), middle);

    ring.pointer_used();
    EXPECT_EQ(ring.ring(), std::nullopt);
    ring.key(focus_key::down);
    EXPECT_EQ(ring.focused(), middle);
    // A press presses whether or not the ring showed.
    ring.pointer_used();
    EXPECT_EQ(ring.key(focus_key::press), column_and_row[middle].band.centre());
    EXPECT_TRUE(ring.visible());
}

TEST(focus_ring, a_press_lands_on_the_middle_of_the_band_not_of_the_picture)
{
    // A full-width band around a narrower picture, and a band one unit high.
    focus_ring ring;
    ring.show(1, {{rect_at(0, 801, 640, 99), rect_at(100, 810, 440, 80), true},
                 {rect_at(5, 7, 3, 1), rect_at(5, 7, 3, 1), false}});
    EXPECT_EQ(ring.key(focus_key::press), (point{320, 850}));
    ring.key(focus_key::next);
    EXPECT_EQ(ring.key(focus_key::press), (point{6, 7}));
}

TEST(focus_ring, a_new_owner_starts_on_its_first_button_that_waits_for_arming)
{
    struct start_case {
        char const* what;
        std::vector<focus_target> buttons;
        std::optional<std::size_t> start;
        std::optional<std::size_t> expected;
    };
    start_case const cases[] = {
        {"the first that waits", {pill(0, 0, 9, 9, false), pill(0, 20, 9, 9), pill(0, 40, 9, 9)}, {}, 1},
        {"none waits: the first", {pill(0, 0, 9, 9, false), pill(0, 20, 9, 9, false)}, {}, 0},
        {"a start given", {pill(0, 0, 9, 9), pill(0, 20, 9, 9)}, 1, 1},
        {"no buttons", {}, {}, std::nullopt},
    };
    for (start_case const& c : cases) {
        SCOPED_TRACE(c.what);
        focus_ring ring;
        ring.show(7, column_and_row);
        ring.focus(right);
        ring.show(8, c.buttons, c.start);
        EXPECT_EQ(ring.focused(), c.expected);
        EXPECT_EQ(ring.key(focus_key::press).has_value(), c.expected.has_value());
    }

    focus_ring ring;
    ring.show(7, column_and_row);
    ring.focus(right);
    ring.show(7, column_and_row);
    EXPECT_EQ(ring.focused(), right) << "the same owner keeps its focus";
    ring.show(7, {pill(0, 0, 9, 9)});
    EXPECT_EQ(ring.focused(), 0U) << "a focus past the buttons that show comes back onto them";
}

// The shell hands each screen's buttons over with the serial of the screen they belong to.
TEST(focus_shell, each_screen_offers_its_bands_and_a_new_one_of_the_same_kind_is_a_new_owner)
{
    testing::app_fixture run;
    run.write_save_file("[save1]\nFirsttime=0\nProgress=111\n");
    run.frames(1);
    screen_buttons const menu = run.app.buttons();
    ASSERT_EQ(menu.buttons.size(), 7U);
    // The training band spans the canvas; the ring goes round its picture.
    EXPECT_EQ(menu.buttons[0], (focus_target{rect_at(0, 526, 640, 74), rect_at(100, 542, 440, 56), true}));
    // The social page band is open to the right: it ends at the canvas's edge.
    EXPECT_EQ(menu.buttons[4].band, rect_at(431, 816, 209, 84));

    focus_ring ring;
    ring.show(menu);
    ring.key(focus_key::next);
    ring.key(focus_key::next);
    ASSERT_EQ(ring.focused(), 1U);
    run.frames(15);
    run.press(320, 570);
    ring.show(run.app.buttons());
    EXPECT_EQ(ring.focused(), 0U) << "the overview starts on its first band, start today";
    EXPECT_NE(run.app.buttons().screen, menu.screen);

    run.press(320, 750);  // the set screen
    run.frames(15);
    run.press(320, 850);  // a rest, then the next set screen in the same place
    run.frames(15);
    std::uint64_t const rest = run.app.buttons().screen;
    run.press(320, 850);
    EXPECT_NE(run.app.buttons().screen, rest);
    EXPECT_EQ(run.live(kind::set_screen).size(), 1U);
}

TEST(focus_shell, only_a_band_that_takes_the_press_shows_pressed)
{
    testing::app_fixture run;
    run.frames(1);
    run.press(320, 570);
    EXPECT_TRUE(run.app.pressed().empty()) << "the menu is not armed yet";
    run.frames(14);
    run.press(320, 600);
    EXPECT_TRUE(run.app.pressed().empty()) << "a press on the bound of two bands takes none";
    run.press(320, 780);
    ASSERT_EQ(run.app.pressed().size(), 1U);
    EXPECT_EQ(run.app.pressed()[0].outline, rect_at(100, 752, 440, 56)) << "the record band";
    run.frames(1);
    EXPECT_TRUE(run.app.pressed().empty()) << "for the frame of the press only";
}

// Keys drive a replay as the window's keys drive the app: the press goes through every rule.
TEST(focus_replay, a_key_press_is_a_press_on_the_middle_of_the_focused_band)
{
    testing::scratch_dir dir;
    std::ostringstream trace;
    std::ostringstream errors;
    int const code = replay::run_script(
        // A key before the first frame finds no buttons. Before the arming the press only clicks;
        // then it takes the training band. On the overview the focus starts on start today, and
        // Down and Return take the main menu band below it.
        "key Return\nkey Return\nwait 15\nkey Return\nkey Down\nkey Return\n", dir.path(), app_rooms, trace,
        errors);
    ASSERT_EQ(code, 0) << errors.str();
    std::string const text = trace.str();
    EXPECT_EQ(text.find("\n1 click"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2 click\n18 click\n18 destroy menu_screen\n18 room rm_training\n18 create plan_screen\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("20 click\n20 destroy plan_screen\n20 room rm_start\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace corelyn
