// The shell's rules: timers, hand-over inside one handler, room changes after the handler,
// restart, and that a press never reaches the controller it created.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "shell/controller.h"
#include "shell/room.h"
#include "shell/shell.h"

namespace corelyn {
namespace {

// A screen whose handlers do what each test tells them to, and which logs what it sees.
struct probe final : controller {
    using hook = std::function<void(shell&, probe&)>;
    explicit probe(kind k, std::vector<std::string>* events) : controller(k), log(events) {}

    void on_create(shell& s) override
    {
        log->push_back(std::string(name_of(what())) + " created");
        if (created)
            created(s, *this);
    }
    void on_timer(shell& s, int n) override
    {
        log->push_back(std::string(name_of(what())) + " timer " + std::to_string(n) + " at " +
                       std::to_string(s.frame()));
        if (timer)
            timer(s, *this);
    }
    void on_press(shell& s, point) override
    {
        log->push_back(std::string(name_of(what())) + " press");
        if (pressed)
            pressed(s, *this);
    }
    void on_draw(canvas&) const override { log->push_back(std::string(name_of(what())) + " draw"); }

    bool outlives_rooms() const override { return lasting; }

    std::vector<std::string>* log;
    hook created, timer, pressed;
    bool lasting = false;
};

// What each room opens with here: a controller that does nothing, of the kind the app's room opens.
struct stand_in final : controller {
    stand_in(kind k, bool lasts) : controller(k), lasting(lasts) {}
    bool outlives_rooms() const override { return lasting; }
    bool lasting;
};

template <kind k, bool lasting = false>
void open_stand_in(shell& s)
{
    s.create<stand_in>(k, lasting);
}

constexpr room_table stand_in_rooms{
    .first_screens = {{
        {room::rm_start, open_stand_in<kind::menu_screen>},
        {room::rm_training, open_stand_in<kind::plan_screen>},
        {room::rm_record, open_stand_in<kind::record_page>},
        {room::rm_setting, open_stand_in<kind::settings_screen>},
    }},
    .create_lasting = open_stand_in<kind::oControl, true>,
};
static_assert(covers_in_order<room>(stand_in_rooms.first_screens));

struct shell_test : ::testing::Test, testing::app_fixture {
    shell_test() : app_fixture({.rooms = &stand_in_rooms}) {}

    std::vector<std::string> log;

    probe& add(kind k) { return app.create<probe>(k, &log); }
};

TEST_F(shell_test, launch_enters_rm_start_with_the_menu_in_frame_one)
{
    frames(1);
    EXPECT_EQ(app.frame(), 1);
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"room rm_start", "create menu_screen", "create oControl"}));
    EXPECT_EQ(app.current_room(), room::rm_start);
}

TEST_F(shell_test, a_timer_fires_once_after_its_frames)
{
    frames(1);
    auto& p = add(kind::set_screen);
    p.pressed = [](shell& s, probe&) { s.set_timer(1, 3); };
    press(0, 0);  // frame 2: set to 3 frames
    frames(6);
    std::vector<std::string> fired;
    for (auto const& line : log) {
        if (line.find("timer") != std::string::npos)
            fired.push_back(line);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"set_screen timer 1 at 5"}));
}

TEST_F(shell_test, hand_over_in_one_handler_never_passes_the_press_on)
{
    frames(1);
    auto& first = add(kind::set_screen);
    first.pressed = [this](shell& s, probe&) {
        s.destroy_self();
        add(kind::rest_screen);
        log.push_back("handler goes on");
    };
    log.clear();
    press(320, 850);
    EXPECT_EQ(log, (std::vector<std::string>{"set_screen press", "rest_screen created", "handler goes on",
                                             "rest_screen draw"}));
}

TEST_F(shell_test, a_destroyed_controller_gets_no_more_calls_that_frame)
{
    frames(1);
    auto& killer = add(kind::set_screen);
    auto& victim = add(kind::rest_screen);
    killer.pressed = [](shell& s, probe&) { s.set_timer(0, 1); };
    victim.pressed = [](shell& s, probe&) { s.set_timer(0, 1); };
    killer.timer = [](shell& s, probe&) { s.destroy_all(kind::rest_screen); };
    press(0, 0);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"set_screen timer 0 at 3", "set_screen draw"}));
}

TEST_F(shell_test, a_room_change_waits_for_the_handler_to_finish)
{
    frames(1);
    auto& p = add(kind::plan_screen);
    std::size_t events_in_handler = 0;
    p.pressed = [&](shell& s, probe&) {
        s.go_to_room(room::rm_record);
        events_in_handler = trace.events.size();
        EXPECT_EQ(s.current_room(), room::rm_start);
        s.play_click();
    };
    std::size_t const before = trace.events.size();
    int const clicks_before = device.clicks;
    press(320, 100);
    EXPECT_EQ(events_in_handler, before);
    // The probe still clicks after asking for the room change.
    EXPECT_EQ(device.clicks - clicks_before, 1);
    std::vector<std::string> const after(trace.events.begin() + static_cast<long>(before),
                                         trace.events.end());
    EXPECT_EQ(after, (std::vector<std::string>{"destroy menu_screen", "destroy plan_screen", "room rm_record",
                                               "create record_page"}));
    EXPECT_EQ(app.current_room(), room::rm_record);
}

TEST_F(shell_test, restart_ends_every_controller_and_begins_as_at_launch)
{
    frames(1);
    auto& lasting = add(kind::share_post);
    lasting.lasting = true;
    auto& p = add(kind::reset_screen);
    app.g().progress = 533;
    app.g().title = "Stays";
    p.pressed = [](shell& s, probe&) { s.restart(); };
    press(320, 100);
    std::vector<std::string> const tail(trace.events.end() - 8, trace.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"restart", "destroy menu_screen", "destroy oControl",
                                              "destroy share_post", "destroy reset_screen", "room rm_start",
                                              "create menu_screen", "create oControl"}));
    EXPECT_EQ(app.g().progress, 0);
    EXPECT_EQ(app.g().title, "");
    EXPECT_EQ(app.live().size(), 2U);
}

TEST_F(shell_test, a_lasting_controller_lives_on_across_room_changes)
{
    frames(1);
    auto& lasting = add(kind::share_post);
    lasting.lasting = true;
    auto& p = add(kind::plan_screen);
    p.pressed = [](shell& s, probe&) { s.go_to_room(room::rm_setting); };
    press(0, 0);
    std::vector<kind> kinds;
    for (auto const* c : app.live())
        kinds.push_back(c->what());
    EXPECT_EQ(kinds, (std::vector<kind>{kind::oControl, kind::share_post, kind::settings_screen}));
}

TEST_F(shell_test, choices_repeat_for_the_same_seed)
{
    auto const draw = [this](std::uint32_t seed) {
        app.seed(seed);
        std::vector<int> picks;
        for (int i = 0; i < 50; ++i)
            picks.push_back(app.choose(16));
        return picks;
    };
    auto const first = draw(7);
    EXPECT_EQ(first, draw(7));
    EXPECT_NE(first, draw(8));
    for (int pick : first) {
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 16);
    }
}

// The choices follow the platform's seed from the start, as a window's fresh seed each launch.
TEST(shell_seed, the_platform_seeds_the_choices_at_launch)
{
    auto const picks = [](std::uint32_t seed) {
        testing::app_fixture run({.rooms = &stand_in_rooms, .seed = seed});
        std::vector<int> chosen;
        for (int i = 0; i < 20; ++i)
            chosen.push_back(run.app.choose(16));
        return chosen;
    };
    EXPECT_EQ(picks(11), picks(11));
    EXPECT_NE(picks(11), picks(12));
}

// The choice is the generator's raw output mapped by the app's own rule, never a library's
// distribution, so a seed gives the same choices with every standard library and in the web
// build: below the largest multiple of count that 2^32 holds, the remainder; above it, the next
// output. The figures come from the generator's definition, worked by hand.
struct choice_case {
    std::uint32_t seed;
    int count;
    std::vector<int> first;
};

TEST(shell_seed, choices_are_the_same_on_every_standard_library)
{
    for (choice_case const& c : std::vector<choice_case>{
             {5489, 16, {12, 6, 14, 9, 12, 15, 5, 1, 10, 11}},
             {7, 16, {15, 4, 9, 6, 3, 3, 7, 7, 12, 9}},
             {5489, 5, {2, 2, 4, 0, 4, 1, 4, 0, 3, 3}},
             {4294967295, 1000, {371, 978, 476, 639, 820, 800, 942, 114, 329, 32}},
             // A quarter of all outputs lie above the last whole multiple: the first one is passed over.
             {5489, 1610612736, {581869302, 545404204, 949333985, 1105349562, 1323567403, 418932835}},
         }) {
        SCOPED_TRACE(c.count);
        testing::app_fixture run({.rooms = &stand_in_rooms, .seed = c.seed});
        std::vector<int> chosen;
        for (std::size_t i = 0; i < c.first.size(); ++i)
            chosen.push_back(run.app.choose(c.count));
        EXPECT_EQ(chosen, c.first);
    }
}

}  // namespace
}  // namespace corelyn
