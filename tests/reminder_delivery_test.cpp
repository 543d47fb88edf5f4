// Tests for delivering reminders with the app closed: only what is due, once, and nothing lost
// while no notification service takes them.
#include "platform/desktop/reminder_delivery.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/reminders.h"
#include "store/file_replace.h"
#include "test_support.h"

namespace corelyn {
namespace {

date_time at(int day, int hour = 9) { return make_date_time({2026, 12, day}, hour, 30); }

notification reminder(int day)
{
    return {at(day), "Time to Workout!", "Day " + std::to_string(day), "daily_reward"};
}

struct delivery_case {
    std::string name;
    std::vector<int> scheduled;  // the days the reminders fall due on, at 9:30
    date_time now;
    bool service = true;     // whether a notification service takes what is shown
    std::vector<int> shown;  // what reaches the service, in order
    std::vector<int> left;   // what the file holds afterwards
};

void PrintTo(delivery_case const& c, std::ostream* os) { *os << c.name; }

class reminder_delivery : public ::testing::TestWithParam<delivery_case> {};

TEST_P(reminder_delivery, shows_the_due_ones_once)
{
    delivery_case const& c = GetParam();
    testing::scratch_dir dir;
    posix_file_system files;
    if (!c.scheduled.empty()) {
        reminder_list list;
        for (int day : c.scheduled) {
            list.add(reminder(day));
        }
        ASSERT_TRUE(list.save(files, dir.path()));
    }
    std::vector<int> shown;
    auto show = [&](notification const& note) {
        shown.push_back(date_of(note.fire_at).day);
        EXPECT_EQ(note, reminder(date_of(note.fire_at).day));
        return c.service;
    };
    // A second run, as a timer that fires twice, shows nothing more.
    deliver_reminders(files, dir.path(), c.now, show);
    deliver_reminders(files, dir.path(), c.now, show);

    std::vector<int> left;
    std::optional<reminder_list> const after = reminder_list::load(files, dir.path());
    ASSERT_TRUE(after);
    for (notification const& note : after->notifications()) {
        left.push_back(date_of(note.fire_at).day);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    cases, reminder_delivery,
    ::testing::Values(
        delivery_case{"no_file", {}, at(25), true, {}, {}},
        delivery_case{"none_due", {25, 27}, at(25, 9) - 1.0 / 1440, true, {}, {25, 27}},
        delivery_case{"due_to_the_minute", {25, 27}, at(25), true, {25}, {27}},
        // Several overdue reminders all ask for the same training day: one notification, the newest.
        delivery_case{"several_due_show_as_the_newest", {21, 23, 25, 27}, at(26), true, {25}, {27}},
        // Without a service each run tries again and the file keeps them for the app's next launch.
        delivery_case{"no_service_keeps_them", {21, 23, 27}, at(26), false, {23, 23}, {21, 23, 27}}),
    [](auto const& named) { return named.param.name; });

}  // namespace
}  // namespace corelyn
