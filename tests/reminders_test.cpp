// The desktop's reminder file and delivery: order, due times, one notification for several
// overdue ones, a failed write, a damaged file and a desktop without a notification service.
#include "platform/desktop/reminders.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_notifier.h"
#include "test_support.h"

namespace corelyn {
namespace {

date_time at(int day, int hour = 9) { return make_date_time({2026, 12, day}, hour, 30); }

notification reminder(date_time fire, std::string body = "Every sit-up counts.")
{
    return {fire, "Time to Workout!", std::move(body), "daily_reward"};
}

// A file system whose renames fail while it is told so: every replacement then fails.
class no_rename_file_system final : public posix_file_system {
public:
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        return failing ? -1 : posix_file_system::rename(from, to);
    }
    bool failing = false;
};

struct reminders_test : ::testing::Test {
    testing::scratch_dir dir;
    std::shared_ptr<no_rename_file_system> files = std::make_shared<no_rename_file_system>();
    std::vector<notification> shown;

    desktop_reminders launch()
    {
        return desktop_reminders(
            dir.path(), [this](notification const& n) { shown.push_back(n); }, files);
    }
    std::vector<notification> in_file() { return reminder_list::load(*files, dir.path()).pending(); }
};

TEST_F(reminders_test, the_file_keeps_every_field_in_fire_order)
{
    reminder_list list;
    list.add(reminder(at(27), "It’s a great day to get stronger."));
    list.add(reminder(at(25), "Quotes \"stay\" = as they are; [not a section]"));
    list.add(reminder(at(26), "Line\nbreaks become blanks"));
    ASSERT_TRUE(list.save(*files, dir.path()));

    auto const loaded = in_file();
    ASSERT_EQ(loaded.size(), 3U);
    EXPECT_EQ(loaded[0], reminder(at(25), "Quotes \"stay\" = as they are; [not a section]"));
    EXPECT_EQ(loaded[1], reminder(at(26), "Line breaks become blanks"));
    EXPECT_EQ(loaded[2], reminder(at(27), "It’s a great day to get stronger."));
}

TEST_F(reminders_test, a_reminder_is_due_from_its_fire_time_on)
{
    reminder_list list;
    list.add(reminder(at(25)));
    list.add(reminder(at(27)));
    EXPECT_TRUE(list.take_due(at(25) - 1e-6).empty());
    auto const due = list.take_due(at(25));
    ASSERT_EQ(due.size(), 1U);
    EXPECT_EQ(due[0].fire_at, at(25));
    EXPECT_EQ(list.next_fire_time(), at(27));
}

TEST_F(reminders_test, while_running_each_shows_when_it_falls_due_and_once)
{
    auto running = launch();
    running.schedule(reminder(at(25), "first"));
    running.schedule(reminder(at(26), "second"));
    running.deliver_due(at(24));
    EXPECT_TRUE(shown.empty());
    running.deliver_due(at(25));
    running.deliver_due(at(25, 10));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "first");
    ASSERT_EQ(in_file().size(), 1U);
    running.deliver_due(at(26));
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[1].body, "second");
    EXPECT_TRUE(in_file().empty());
}

TEST_F(reminders_test, several_overdue_at_launch_show_as_one_the_newest)
{
    {
        auto earlier_run = launch();
        for (int day : {25, 27, 26, 29}) {
            earlier_run.schedule(reminder(at(day), "day " + std::to_string(day)));
        }
    }
    auto next_launch = launch();
    next_launch.deliver_due(at(28));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "day 27");
    ASSERT_EQ(in_file().size(), 1U);
    EXPECT_EQ(in_file()[0].body, "day 29");

    auto third_launch = launch();
    third_launch.deliver_due(at(28, 12));
    EXPECT_EQ(shown.size(), 1U);
}

// A reminder file that cannot be rewritten keeps what it held; the run shows a due reminder once
// and does not repeat it every frame.
TEST_F(reminders_test, a_failed_write_leaves_the_file_and_shows_nothing_twice)
{
    auto running = launch();
    running.schedule(reminder(at(25), "kept"));
    files->failing = true;
    running.schedule(reminder(at(26), "not written"));
    ASSERT_EQ(in_file().size(), 1U);
    for (int hour = 9; hour < 14; ++hour) {
        running.deliver_due(at(27, hour));
    }
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "kept");
    EXPECT_EQ(in_file().size(), 1U);
}

TEST_F(reminders_test, a_damaged_file_keeps_what_can_be_read)
{
    std::ofstream(dir.path() / reminder_file_name, std::ios::binary)
        << "garbage\n[reminder 1]\nFire=soon\nBody=\"no time\"\n[reminder 2]\nFire=1e400\n"
           "[other]\nFire=46381\n[reminder 3]\nFire=46381.5\nBody=\"readable\"\n\x01\xff\n";
    auto const loaded = in_file();
    ASSERT_EQ(loaded.size(), 1U);
    EXPECT_EQ(loaded[0].fire_at, 46381.5);
    EXPECT_EQ(loaded[0].body, "readable");
    EXPECT_EQ(loaded[0].title, "");

    auto running = launch();
    running.deliver_due(46382);
    EXPECT_EQ(shown.size(), 1U);
}

// Here the session bus is one that does not exist, as on a desktop without a notification service.
// libnotify is loaded by the first notification, not by starting the app.
TEST(desktop_notifier, without_a_notification_service_shows_nothing_and_fails_nothing)
{
    ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corelyn-test-bus", 1), 0);
    auto const loaded = [] {
        void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            dlclose(handle);
        }
        return handle != nullptr;
    };
    desktop_notifier notifier("Corelyn test");
    EXPECT_FALSE(loaded()) << "nothing has been shown yet";
    EXPECT_FALSE(notifier.show(reminder(at(25))));
    EXPECT_FALSE(notifier.show(reminder(at(26))));
    EXPECT_TRUE(loaded());
}

}  // namespace
}  // namespace corelyn
