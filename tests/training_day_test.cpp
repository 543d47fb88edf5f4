// The training day through the shell: the overview and fitness test, sets and rests with the
// stored total, the counted day and its reminder, the feedback and result bands, the tutorials.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "app_fixture.h"
#include "outreach/share_post.h"
#include "records/history.h"
#include "shell/links.h"
#include "shell/shell.h"
#include "store/save_store.h"
#include "training/feedback_screen.h"
#include "training/plan_screen.h"
#include "training/reminder.h"

namespace corelyn {
namespace {

constexpr int menu_training_y = 570;
constexpr int start_y = 750;
constexpr int tutorial_y = 750;
constexpr int done_y = 850;
constexpr int go_on_y = 850;

// The app on a store of its own, with the steps of a training day; the save file may be written by
// hand before the first frame.
struct day_run : testing::app_fixture {
    // A store that has passed the fitness test and holds the code and total.
    void stored(double progress, double total = 0, double day = 0)
    {
        auto s = store.open();
        s.write(keys::firsttime, 0);
        s.write(keys::progress, progress);
        s.write(keys::total, total);
        s.write(keys::day, day);
    }

    // A press in the middle of the canvas's width.
    using app_fixture::press;
    void press(int y) { press(320, y); }
    // A press once the screen in front has been armed for a frame.
    void armed_press(int y)
    {
        frames(15);
        press(y);
    }

    // From launch to the overview, through the main menu once it is armed.
    void enter_training() { armed_press(menu_training_y); }
    // From launch to the set screen of set 1.
    void start_workout()
    {
        enter_training();
        press(start_y);
    }
    void reach_first_rest()
    {
        start_workout();
        armed_press(done_y);
    }
    void open_first_tutorial()
    {
        start_workout();
        armed_press(tutorial_y);
    }
    // From launch to the set screen of set 3, ending each rest by its continue band.
    void reach_third_set()
    {
        start_workout();
        for (int step = 0; step < 4; ++step) {
            armed_press(done_y);
        }
    }
    void reach_feedback()
    {
        reach_third_set();
        armed_press(done_y);
    }
};

// Whole days on stored codes: "Total" after every set, the rests' length in frames, the day's
// entries, the reminder and the code the feedback stores.
TEST(training_day, a_whole_day_adds_each_set_counts_the_day_and_steps_the_code)
{
    struct day_case {
        int code;
        double total_before;
        double day_before;
        int sets[3];
        int rest_frames;
        feedback_choice choice;
        int y;
        int next_code;
        kind result;
    };
    day_case const cases[] = {
        {111, 500, 0, {4, 3, 3}, 60 * 30, feedback_choice::too_hard, 650, 111, kind::day_done_screen},
        {523, 99990, 4, {60, 60, 60}, 90 * 30, feedback_choice::too_easy, 850, 533, kind::day_done_screen},
        {313, 0, 17, {23, 26, 22}, 60 * 30, feedback_choice::just_right, 750, 313, kind::day_done_screen},
        {133, 42, 2, {18, 20, 20}, 120 * 30, feedback_choice::too_easy, 850, 213, kind::level_done_screen},
        {833,
         7,
         99,
         {100, 100, 100},
         120 * 30,
         feedback_choice::too_easy,
         850,
         833,
         kind::program_done_screen},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        day_run run;
        run.stored(c.code, c.total_before, c.day_before);
        run.start_workout();
        double total = c.total_before;
        for (int set = 0; set < 3; ++set) {
            SCOPED_TRACE(set + 1);
            ASSERT_EQ(run.screen(), kind::set_screen);
            EXPECT_EQ(run.texts().at(1), std::to_string(c.sets[set]));
            run.armed_press(done_y);
            total += c.sets[set];
            EXPECT_EQ(run.read(keys::total), total);
            EXPECT_EQ(run.app.g().total, total);
            if (set < 2) {
                ASSERT_EQ(run.screen(), kind::rest_screen);
                int frames = 0;
                while (run.screen() == kind::rest_screen && frames <= 120 * 30) {
                    run.frames(1);
                    ++frames;
                }
                EXPECT_EQ(frames, c.rest_frames);
                EXPECT_EQ(run.device.rest_overs, set + 1) << "each rest that runs out chimes once";
            }
        }
        ASSERT_EQ(run.screen(), kind::feedback_screen);
        // The day counts before the answer.
        double const sum = c.sets[0] + c.sets[1] + c.sets[2];
        date_time const in_two_days = add_days(run.device.clock, 2);
        auto view = run.store.view();
        EXPECT_EQ(view.read(keys::day), c.day_before + 1);
        EXPECT_EQ(view.read(keys::nextworkout), in_two_days);
        EXPECT_EQ(view.read(keys::date, c.day_before), "23/12/2026");
        EXPECT_EQ(view.read(keys::dailytotal, c.day_before), sum);
        EXPECT_EQ(view.read(keys::progress), c.code);
        view.close();
        EXPECT_EQ(run.app.g().daysfollowed, c.day_before + 1);
        EXPECT_EQ(run.app.g().dailytotal, sum);
        ASSERT_EQ(run.device.notifications.size(), 1U);
        notification const& note = run.device.notifications[0];
        EXPECT_EQ(note.fire_at, in_two_days);
        EXPECT_EQ(note.title, "Time to Workout!");
        EXPECT_NE(std::find(reminder_sayings.begin(), reminder_sayings.end(), note.body),
                  reminder_sayings.end());
        EXPECT_EQ(note.data, "daily_reward");

        run.armed_press(c.y);
        EXPECT_EQ(run.screen(), c.result);
        EXPECT_EQ(run.read(keys::progress), c.next_code);
        // Memory keeps the day's code and level until the overview loads them again.
        EXPECT_EQ(run.app.g().progress, c.code);
        EXPECT_EQ(run.app.g().level, code_level(c.code));
    }
}

TEST(training_day, the_countdown_and_a_continue_press_in_one_frame_make_one_set_screen)
{
    for (int const early : {0, 1}) {
        SCOPED_TRACE(early);
        day_run run;
        run.start_workout();
        run.armed_press(done_y);
        ASSERT_EQ(run.screen(), kind::rest_screen);
        // The rest was created in the frame of the press; its last tick falls 1800 frames later.
        run.frames(60 * 30 - 1 - early);
        ASSERT_EQ(run.screen(), kind::rest_screen);
        run.press(go_on_y);
        EXPECT_EQ(run.screen(), kind::set_screen);
        EXPECT_EQ(run.count(kind::set_screen), 1);
        // The countdown is served before the press: only a rest it ends chimes.
        EXPECT_EQ(run.device.rest_overs, early == 0 ? 1 : 0);
        run.frames(40);
        EXPECT_EQ(run.count(kind::set_screen), 1);
        EXPECT_EQ(run.app.g().set, 2);
        EXPECT_EQ(run.read(keys::total), 4);
    }
}

// Each press that hands over lies on a band of the screen it creates; the new screen ignores
// that spot for its first 15 frames and takes it on the sixteenth.
TEST(training_day, the_press_that_creates_a_screen_never_acts_on_it)
{
    struct hand_over_case {
        char const* name;
        void (day_run::*reach)();  // up to the screen that takes the press, then armed
        int y;
        kind created;
    };
    hand_over_case const cases[] = {
        {"overview start", &day_run::enter_training, start_y, kind::set_screen},
        {"set tutorial", &day_run::start_workout, tutorial_y, kind::tutorial_screen},
        {"set done", &day_run::start_workout, done_y, kind::rest_screen},
        {"rest continue", &day_run::reach_first_rest, go_on_y, kind::set_screen},
        {"tutorial done", &day_run::open_first_tutorial, done_y, kind::set_screen},
        {"third set done", &day_run::reach_third_set, done_y, kind::feedback_screen},
        {"too easy", &day_run::reach_feedback, done_y, kind::day_done_screen},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        day_run run;
        (run.*c.reach)();
        run.frames(15);
        run.press(c.y);
        ASSERT_EQ(run.screen(), c.created);
        draw_list const first = run.app.drawing();
        double const total = run.read(keys::total);
        for (int frame = 2; frame <= 15; ++frame) {
            run.press(c.y);
            ASSERT_EQ(run.screen(), c.created) << "frame " << frame << " of the new screen";
            ASSERT_EQ(run.app.drawing(), first) << "frame " << frame << " of the new screen";
        }
        EXPECT_EQ(run.read(keys::total), total);
        EXPECT_TRUE(run.device.urls.empty());
        run.press(c.y);
        bool const acted = run.app.current_room() != room::rm_training || run.screen() != c.created ||
                           run.app.drawing() != first;
        EXPECT_TRUE(acted) << "the sixteenth frame takes the press";
    }
}

TEST(training_overview, the_fitness_test_is_asked_until_an_answer_of_its_own_is_confirmed)
{
    day_run run;
    run.enter_training();
    ASSERT_EQ(run.device.dialogs.size(), 1U);
    EXPECT_EQ(run.device.dialogs[0].prompt,
              "To determine how fit you are , please tell us how many sit ups you can do nonstop:");
    EXPECT_EQ(run.device.dialogs[0].preset, 10);
    int const request = 1;

    // Another request's answer and a cancel change nothing, and nothing is written.
    run.answer(request + 1, true, 25);
    run.answer(request, false, 0);
    EXPECT_FALSE(std::filesystem::exists(run.store.file()));
    EXPECT_EQ(run.app.g().progress, 111);

    // Leaving and coming back asks again; only the newest request is the overview's.
    run.press(850);
    run.enter_training();
    ASSERT_EQ(run.device.dialogs.size(), 2U);
    run.answer(request, true, 25);
    EXPECT_EQ(run.read(keys::firsttime), 1);
    run.answer(request + 1, true, 25);
    EXPECT_EQ(run.read(keys::firsttime), 0);
    EXPECT_EQ(run.read(keys::progress), 113);
    EXPECT_EQ(run.app.g().beginningset, 25);
    // The overview, still open, follows the new code at once.
    EXPECT_EQ(run.texts().at(4), "14x");

    // Once answered it is never asked again, and a confirmed answer replaces any stored code.
    run.press(850);
    run.enter_training();
    EXPECT_EQ(run.device.dialogs.size(), 2U);
}

TEST(training_overview, a_stored_value_that_is_no_code_shows_the_fresh_counts_without_a_bar)
{
    struct stored_case {
        char const* file;
        std::vector<std::string> texts;
        bool bar;
    };
    stored_case const cases[] = {
        {"[save1]\nFirsttime=0\nProgress=533\n",
         {"Corelyn Dud Azevazo", "Progress of Level 5", "66 %", "Set Of Sit Ups For Today", "65x", "65x",
          "65x"},
         true},
        {"[save1]\nFirsttime=0\nProgress=134\n",
         {"Corelyn Dud Azevazo", "Progress of Level 1", "Set Of Sit Ups For Today", "4x", "3x", "3x"},
         false},
        {"[save1]\nFirsttime=0\nProgress=1e300\n",
         {"Corelyn Dud Azevazo", "Progress of Level 1", "Set Of Sit Ups For Today", "4x", "3x", "3x"},
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        day_run run;
        run.write_save_file(c.file);
        run.enter_training();
        EXPECT_EQ(run.texts(), c.texts);
        auto const images = run.images();
        bool const bar = std::any_of(images.begin(), images.end(), [](image_item const& i) {
            return i.id == image::spr_progress_bar_1 || i.id == image::spr_progress_bar_2 ||
                   i.id == image::spr_progress_bar_3;
        });
        EXPECT_EQ(bar, c.bar);
    }
}

// The feedback's lower bounds count and the outer test takes only y > 600; a press outside the
// bands, or on a value that is no code, stores nothing and the question stays.
TEST(feedback, each_choice_band_with_its_bounds)
{
    struct band_case {
        char const* progress;
        int y;
        double stored;
        kind shown;
    };
    band_case const cases[] = {
        {"122", 599, 122, kind::feedback_screen},     {"122", 600, 122, kind::feedback_screen},
        {"122", 601, 112, kind::day_done_screen},     {"122", 699, 112, kind::day_done_screen},
        {"122", 700, 122, kind::day_done_screen},     {"122", 799, 122, kind::day_done_screen},
        {"122", 800, 132, kind::day_done_screen},     {"122", 899, 132, kind::day_done_screen},
        {"122", 900, 122, kind::feedback_screen},     {"122", 950, 122, kind::feedback_screen},
        {"110", 650, 110, kind::feedback_screen},     {"110", 850, 110, kind::feedback_screen},
        {"111.5", 750, 111.5, kind::feedback_screen},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progress << " at " << c.y);
        day_run run;
        run.write_save_file(std::string("[save1]\nFirsttime=0\nProgress=") + c.progress + "\n");
        run.reach_feedback();
        run.frames(15);
        int const clicks = run.device.clicks;
        run.press(c.y);
        EXPECT_EQ(run.device.clicks, clicks + 1);
        EXPECT_EQ(run.screen(), c.shown);
        EXPECT_EQ(run.read(keys::progress), c.stored);
    }
}

// A day counted on a damaged store never crashes, and its entries go where its "Day" says.
TEST(feedback, a_damaged_day_count_or_total_still_counts_the_day)
{
    struct damaged_case {
        char const* day;
        char const* total;
        double day_after;
        double key;
        double total_after;
    };
    damaged_case const cases[] = {
        {"-3", "12", -2, -3, 22},
        {"2.5", "x", 3.5, 3, 10},
        {"1e300", "1e300", 1e300, 1e300, 1e300},
        {"many", "100080", 1, 0, 100090},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.day);
        day_run run;
        run.write_save_file(std::string("[save1]\nFirsttime=0\nDay=") + c.day + "\nTotal=" + c.total + "\n");
        run.reach_feedback();
        auto view = run.store.view();
        EXPECT_EQ(view.read(keys::day), c.day_after);
        EXPECT_EQ(view.read(keys::dailytotal, c.key), 10);
        EXPECT_EQ(view.read(keys::total), c.total_after);
        view.close();
        std::ifstream in(run.store.file());
        std::string const text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(std::regex_search(text, std::regex("[0-9][eE]"))) << "numbers are plain decimal:\n"
                                                                       << text;
    }
}

// With a fractional "Day" over days 0, 1 and 2, the new day goes under a key of its own, keeps every
// day before it, and is the history's newest row under the count the pages show.
TEST(feedback, a_fractional_day_count_never_writes_over_an_earlier_day)
{
    for (char const* day : {"2.5", "2.4", "2.6", "2.0000001"}) {
        SCOPED_TRACE(day);
        day_run run;
        run.write_save_file(std::string("[save1]\nFirsttime=0\nDay=") + day +
                      "\n[Date]\n0=\"d0\"\n1=\"d1\"\n2=\"d2\"\n[Dailytotal]\n0=100\n1=101\n2=102\n");
        run.reach_feedback();
        auto view = run.store.view();
        for (int earlier = 0; earlier < 3; ++earlier) {
            EXPECT_EQ(view.read(keys::dailytotal, earlier), 100 + earlier);
            EXPECT_EQ(view.read(keys::date, earlier), "d" + std::to_string(earlier));
        }
        EXPECT_EQ(view.read(keys::dailytotal, 3), 10);
        double const count = view.read(keys::day);
        EXPECT_EQ(day_number(count), 4) << "the count shown is the days stored";
        EXPECT_EQ(history_day(count, 0), 3) << "the newest row is the new day";
    }
}

TEST(feedback, each_counted_day_schedules_one_more_reminder_with_any_of_the_sayings)
{
    day_run run;
    run.frames(1);
    std::set<std::string> bodies;
    for (int day = 0; day < 160; ++day) {
        run.app.create<feedback_screen>();
    }
    ASSERT_EQ(run.device.notifications.size(), 160U);
    for (notification const& note : run.device.notifications) {
        bodies.insert(note.body);
    }
    EXPECT_EQ(bodies, std::set<std::string>(reminder_sayings.begin(), reminder_sayings.end()));
}

TEST(result_screens, each_band_with_its_bounds)
{
    struct band_case {
        int code;  // stage 3 too easy: a level or programme result; otherwise an ordinary day
        int y;
        int urls;
        int shares;
        room in;
    };
    band_case const cases[] = {
        {111, 699, 0, 0, room::rm_training}, {111, 700, 0, 0, room::rm_training},
        {111, 701, 1, 0, room::rm_training}, {111, 799, 1, 0, room::rm_training},
        {111, 800, 0, 0, room::rm_training}, {111, 850, 0, 0, room::rm_record},
        {111, 900, 0, 0, room::rm_training}, {133, 600, 0, 0, room::rm_training},
        {133, 650, 1, 0, room::rm_training}, {133, 700, 0, 0, room::rm_training},
        {133, 750, 0, 1, room::rm_training}, {133, 800, 0, 0, room::rm_training},
        {133, 899, 0, 0, room::rm_record},   {833, 650, 1, 0, room::rm_training},
        {833, 750, 0, 1, room::rm_training}, {833, 850, 0, 0, room::rm_record},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " at " << c.y);
        day_run run;
        run.stored(c.code);
        run.reach_feedback();
        run.armed_press(850);
        // Unarmed, nothing acts.
        run.press(c.y);
        EXPECT_TRUE(run.device.urls.empty());
        run.armed_press(c.y);
        EXPECT_EQ(static_cast<int>(run.device.urls.size()), c.urls);
        if (c.urls == 1) {
            EXPECT_EQ(run.device.urls[0], address_of(link::full_version, false));
        }
        EXPECT_EQ(run.count(kind::share_post), c.shares);
        EXPECT_EQ(run.app.current_room(), c.in);
    }
}

TEST(result_screens, continue_ends_every_share_request_of_the_screen)
{
    day_run run;
    run.stored(833, 100, 9);
    run.reach_feedback();
    run.armed_press(850);
    ASSERT_EQ(run.screen(), kind::program_done_screen);
    run.armed_press(750);
    run.press(750);
    EXPECT_EQ(run.count(kind::share_post), 2);
    ASSERT_EQ(run.device.social_network_.dialogs.size(), 2U);
    EXPECT_EQ(run.device.social_network_.dialogs[1].fields.at(0).value,
              "I have finished level 8. I have done a total of 400 sit ups in 10 training days.");
    run.press(850);
    EXPECT_EQ(run.count(kind::share_post), 0);
    EXPECT_EQ(run.app.current_room(), room::rm_record);
}

// Each set's tutorial pages through its own pictures with a fresh delay after each turn, and hands
// back the same set with the total untouched; done acts at once.
TEST(tutorial, pages_rearm_and_return_to_the_same_set)
{
    struct tutorial_case {
        int set;
        char const* title;
        std::size_t pages;
    };
    tutorial_case const cases[] = {
        {1, "Regular Sit Up", 3}, {2, "Upper Abs Sit Up", 3}, {3, "Lower Dud Azevazo", 4}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        day_run run;
        run.stored(523, 1000);
        run.start_workout();
        for (int set = 1; set < c.set; ++set) {
            run.armed_press(done_y);
            run.armed_press(go_on_y);
        }
        double const total = run.read(keys::total);
        run.armed_press(tutorial_y);
        ASSERT_EQ(run.screen(), kind::tutorial_screen);
        std::vector<image> pictures;
        while (run.screen() == kind::tutorial_screen) {
            ASSERT_LE(pictures.size(), c.pages);
            EXPECT_EQ(run.texts().at(0), c.title);
            pictures.push_back(run.images().at(0).id);
            // A continue on the fifteenth frame since the page showed turns nothing.
            run.frames(13);
            run.press(tutorial_y);
            ASSERT_EQ(run.images().at(0).id, pictures.back());
            run.press(tutorial_y);
        }
        EXPECT_EQ(pictures.size(), c.pages);
        EXPECT_EQ(std::set<image>(pictures.begin(), pictures.end()).size(), c.pages);
        ASSERT_EQ(run.screen(), kind::set_screen);
        EXPECT_EQ(run.app.g().set, c.set);
        EXPECT_EQ(run.texts().at(1), "60");
        EXPECT_EQ(run.read(keys::total), total);

        // Done at once, on the first frame after the tutorial opened and after a page turn.
        run.armed_press(tutorial_y);
        run.press(done_y);
        EXPECT_EQ(run.screen(), kind::set_screen);
        run.armed_press(tutorial_y);
        run.armed_press(tutorial_y);
        run.press(done_y);
        EXPECT_EQ(run.screen(), kind::set_screen);
        EXPECT_EQ(run.read(keys::total), total);
    }
}

}  // namespace
}  // namespace corelyn
