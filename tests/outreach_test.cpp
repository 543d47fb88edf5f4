// The share request and the advert controller, driven through the shell: the post's map for both
// variants, requests adding up until their screen leaves, and one interstitial per launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "app_fixture.h"
#include "outreach/share_post.h"
#include "shell/links.h"
#include "shell/screen.h"
#include "shell/shell.h"
#include "store/save_store.h"
#include "training/training_plan.h"

namespace corelyn {
namespace {

// A result screen or history page as far as sharing goes: its share band makes a request of its
// variant and its continue band ends them all and leaves the room, as the real screens do.
enum class probe_action { share, leave };

constexpr screen_table<probe_action, 2> probe_table{arming::timer_0,
                                                    {
                                                        {.image = image::spr_fb,
                                                         .at = {320, 750},
                                                         .band = {.y = between(700, 800)},
                                                         .action = probe_action::share},
                                                        {.image = image::spr_continue,
                                                         .at = {320, 850},
                                                         .band = {.y = between(800, 900)},
                                                         .action = probe_action::leave},
                                                    }};

class share_probe final : public screen<probe_action> {
public:
    share_probe(share_variant v, room leads_to)
        : screen(v == share_variant::level ? kind::level_done_screen : kind::record_page, probe_table),
          variant_(v),
          leads_to_(leads_to)
    {
    }

private:
    // The first history page loads the totals it shows, and the record variant posts them.
    void created(shell& s) override
    {
        if (variant_ == share_variant::record) {
            auto store = s.store().open();
            s.g().total = store.read(keys::total);
            s.g().daysfollowed = store.read(keys::day);
            store.close();
        }
    }
    void act(shell& s, probe_action const& action) override
    {
        if (action == probe_action::share) {
            s.create<share_post>(variant_);
        } else {
            s.destroy_all(kind::share_post, name_of(variant_));
            s.go_to_room(leads_to_);
        }
    }

    share_variant variant_;
    room leads_to_;
};

struct outreach_test : ::testing::Test, testing::app_fixture {};

int count_live(shell const& app, kind k)
{
    int n = 0;
    for (controller const* c : app.live()) {
        n += c->what() == k ? 1 : 0;
    }
    return n;
}

// The store and globals as a training day at code leaves them: its three sets added to the
// stored total and the day counted, and the day's level kept.
void finish_day(shell& app, int code, double total_before, double days_before)
{
    plan_row const day = *plan_for(code);
    auto s = app.store().open();
    s.write(keys::total, total_before + day.set1 + day.set2 + day.set3);
    s.write(keys::day, days_before + 1);
    app.g().total = s.read(keys::total);
    app.g().daysfollowed = s.read(keys::day);
    s.close();
    app.g().level = day.level;
}

struct message_case {
    char const* name;
    share_variant variant;
    int code;  // the day's code for the level variant; 0 for a history page
    double total;
    double days;
    char const* message;
};

// Stored counts before the day for the level variant, as stored for the history pages.
constexpr message_case message_cases[] = {
    {"record_on_a_fresh_store", share_variant::record, 0, 0, 0,
     "I have done a total of 0 sit ups in 0 training days."},
    {"record_after_training", share_variant::record, 0, 104250, 211,
     "I have done a total of 104250 sit ups in 211 training days."},
    {"level_1_after_133_too_easy", share_variant::level, 133, 500, 9,
     "I have finished level 1. I have done a total of 558 sit ups in 10 training days."},
    {"programme_result_names_level_8", share_variant::level, 833, 61200, 190,
     "I have finished level 8. I have done a total of 61500 sit ups in 191 training days."},
    {"level_8_as_the_first_day_of_a_fresh_store", share_variant::level, 833, 0, 0,
     "I have finished level 8. I have done a total of 300 sit ups in 1 training days."},
    // A hand-edited file never puts a fraction or an exponent into the post.
    {"record_from_a_file_with_fractions", share_variant::record, 0, 1e5 + 0.6, 2.4,
     "I have done a total of 100001 sit ups in 3 training days."},
};

TEST_F(outreach_test, a_share_press_posts_the_six_fields_in_order_with_the_variants_message)
{
    for (message_case const& c : message_cases) {
        SCOPED_TRACE(c.name);
        testing::app_fixture day;
        day.app.run_frame({});
        if (c.variant == share_variant::level) {
            finish_day(day.app, c.code, c.total, c.days);
        } else {
            auto s = day.store.open();
            s.write(keys::total, c.total);
            s.write(keys::day, c.days);
            s.close();
        }
        day.app.destroy_all(kind::menu_screen);
        day.app.create<share_probe>(c.variant, room::rm_start);
        for (int i = 0; i < 16; ++i) {
            day.app.run_frame({});
        }
        day.app.run_frame({{point{320, 750}}});

        ASSERT_EQ(day.device.social_network_.dialogs.size(), 1U);
        EXPECT_EQ(day.device.social_network_.inits, 1);
        EXPECT_EQ(day.device.social_network_.dialogs[0].kind, "feed");
        post_map const expected{
            {"message", c.message},
            {"picture", std::string(share_picture)},
            {"link", std::string(share_link)},
            {"name", "Corelyn Dud Azevazo"},
            {"caption", std::string(share_caption)},
            {"description", "Spend Only Corelyn On Dud Azevazo and Get INSTANT Result!"},
        };
        EXPECT_EQ(day.device.social_network_.dialogs[0].fields, expected);
        // The screen stays the one that handles presses, and clicked once.
        EXPECT_EQ(day.device.clicks, 1);
    }
}

TEST_F(outreach_test, requests_add_up_until_one_leaving_press_ends_them_all)
{
    for (share_variant const v : {share_variant::level, share_variant::record}) {
        SCOPED_TRACE(std::string(name_of(v)));
        testing::app_fixture screen_app;
        screen_app.app.run_frame({});
        screen_app.app.destroy_all(kind::menu_screen);
        screen_app.app.create<share_probe>(v, room::rm_start);

        // Unarmed: the share band only clicks.
        screen_app.app.run_frame({{point{320, 750}}});
        EXPECT_EQ(count_live(screen_app.app, kind::share_post), 0);
        for (int i = 0; i < 15; ++i) {
            screen_app.app.run_frame({});
        }
        screen_app.app.run_frame({{point{320, 750}}});
        screen_app.app.run_frame({{point{320, 750}}});
        EXPECT_EQ(count_live(screen_app.app, kind::share_post), 2);
        EXPECT_EQ(screen_app.device.social_network_.inits, 2);
        EXPECT_EQ(screen_app.device.social_network_.dialogs.size(), 2U);

        screen_app.app.run_frame({{point{320, 850}}});
        EXPECT_EQ(count_live(screen_app.app, kind::share_post), 0);
        EXPECT_EQ(screen_app.app.current_room(), room::rm_start);
        EXPECT_EQ(screen_app.device.social_network_.dialogs.size(), 2U);
        EXPECT_EQ(screen_app.device.clicks, 4);
    }
}

// --- the advert controller ---

struct unit_case {
    bool ios;
    ad_units units;
};

TEST_F(outreach_test, the_launch_starts_the_service_with_the_platforms_pair_then_banner_then_load)
{
    for (unit_case const c : {unit_case{false, other_ad_units}, unit_case{true, ios_ad_units}}) {
        SCOPED_TRACE(c.ios ? "ios" : "other");
        testing::app_fixture launched;
        launched.device.ios = c.ios;
        launched.frames(1);
        EXPECT_EQ(launched.device.ad_service_.calls, (std::vector<std::string>{"start " + std::string(c.units.first) +
                                                                         " " + std::string(c.units.second),
                                                                     "banner", "load"}));
        EXPECT_EQ(launched.app.g().inter, 0);
    }
}

TEST_F(outreach_test, the_interstitial_shows_once_while_the_status_stays_ready)
{
    device.ad_service_.status = "Ready";
    frames(1);
    EXPECT_EQ(device.ad_service_.calls.back(), "show");
    EXPECT_EQ(app.g().inter, 1);
    // Round the rooms and back: the controller lives on and asks no more.
    frames(15);
    press(320, 780);
    press(320, 850);
    frames(100);
    EXPECT_EQ(std::count(device.ad_service_.calls.begin(), device.ad_service_.calls.end(), "show"), 1);
    EXPECT_EQ(device.ad_service_.status_asks, 1);
    EXPECT_EQ(device.ad_service_.calls.size(), 4U);
}

TEST_F(outreach_test, late_readiness_shows_at_once_over_the_screen_that_shows)
{
    frames(16);
    press(320, 780);  // the menu's record band
    frames(40);
    ASSERT_EQ(app.current_room(), room::rm_record);
    int const asks = device.ad_service_.status_asks;
    EXPECT_EQ(asks, 57);  // once every frame so far

    device.ad_service_.status = "Ready";
    frames(1);
    EXPECT_EQ(device.ad_service_.calls.back(), "show");
    EXPECT_EQ(device.ad_service_.status_asks, asks + 1);
    EXPECT_EQ(app.current_room(), room::rm_record);
    EXPECT_EQ(count_live(app, kind::record_page), 1);
}

// Whatever the service says, short of "Ready", the app does exactly what it does with an advert:
// the same drawing, rooms, clicks and links, frame for frame.
TEST_F(outreach_test, without_a_ready_interstitial_nothing_shows_and_the_app_runs_as_with_one)
{
    struct run {
        std::vector<draw_list> drawings;
        std::vector<std::optional<room>> rooms;
        int clicks;
        std::vector<std::string> urls;
        std::vector<std::string> ad_calls;
        int asks;
        double inter;
    };
    auto const play = [](std::string const& status) {
        testing::app_fixture a;
        a.device.ad_service_.status = status;
        run r{};
        std::vector<frame_input> const script = [] {
            std::vector<frame_input> inputs(200);
            inputs[20].presses = {point{320, 640}};   // full version link
            inputs[30].presses = {point{320, 780}};   // history
            inputs[60].presses = {point{320, 850}};   // back home
            inputs[100].presses = {point{320, 570}};  // training
            return inputs;
        }();
        for (frame_input const& input : script) {
            a.app.run_frame(input);
            r.drawings.push_back(a.app.drawing());
            r.rooms.push_back(a.app.current_room());
        }
        r.clicks = a.device.clicks;
        r.urls = a.device.urls;
        r.ad_calls = a.device.ad_service_.calls;
        r.asks = a.device.ad_service_.status_asks;
        r.inter = a.app.g().inter;
        return r;
    };

    run const with_advert = play("Ready");
    for (char const* status : {"NotReady", "Loading", "ready", "Ready ", ""}) {
        SCOPED_TRACE(std::string("status \"") + status + "\"");
        run const without = play(status);
        EXPECT_EQ(without.drawings, with_advert.drawings);
        EXPECT_EQ(without.rooms, with_advert.rooms);
        EXPECT_EQ(without.clicks, with_advert.clicks);
        EXPECT_EQ(without.urls, with_advert.urls);
        EXPECT_EQ(without.ad_calls,
                  (std::vector<std::string>(with_advert.ad_calls.begin(), with_advert.ad_calls.end() - 1)));
        EXPECT_EQ(without.asks, 200);
        EXPECT_EQ(without.inter, 0);
    }
    EXPECT_EQ(with_advert.ad_calls.back(), "show");
}

// A probe that restarts the app on any press, as the reset screen's bands do.
struct restarter final : controller {
    restarter() : controller(kind::reset_screen) {}
    void on_press(shell& s, point) override { s.restart(); }
};

TEST_F(outreach_test, a_restart_starts_the_adverts_again_and_shows_one_more_interstitial)
{
    device.ad_service_.status = "Ready";
    frames(1);
    app.destroy_all(kind::menu_screen);
    app.create<restarter>();
    press(320, 750);
    frames(5);
    std::string const start =
        "start " + std::string(other_ad_units.first) + " " + std::string(other_ad_units.second);
    EXPECT_EQ(device.ad_service_.calls,
              (std::vector<std::string>{start, "banner", "load", "show", start, "banner", "load", "show"}));
    EXPECT_EQ(count_live(app, kind::oControl), 1);
}

}  // namespace
}  // namespace corelyn
