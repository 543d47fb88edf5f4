// The desktop's reminder file and delivery: order, due times, one notification for several
// overdue ones, a service that answers late or not at, a failed write, damaged and unreadable files.
#include "platform/desktop/reminders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "test_support.h"

namespace corelyn {
namespace {

date_time at(int day, int hour = 9) { return make_date_time({2026, 12, day}, hour, 30); }

notification reminder(date_time fire, std::string body = "Every sit-up counts.")
{
    return {fire, "Time to Workout!", std::move(body), "daily_reward"};
}

// A file system whose renames fail while it is told so (every replacement then fails), and whose
// opens for reading fail as for a file without read permission (which root could read anyway).
class failing_file_system final : public posix_file_system {
public:
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        return renames_fail ? -1 : posix_file_system::rename(from, to);
    }
    int open_for_reading(std::filesystem::path const& path) override
    {
        if (reads_denied) {
            errno = EACCES;
            return -1;
        }
        return posix_file_system::open_for_reading(path);
    }
    bool renames_fail = false;
    bool reads_denied = false;
};

struct reminders_test : ::testing::Test {
    testing::scratch_dir dir;
    std::shared_ptr<failing_file_system> files = std::make_shared<failing_file_system>();
    std::vector<notification> shown;
    // The answers the service still owes, in the order the reminders were shown.
    std::vector<std::function<void(bool)>> owed;

    desktop_reminders launch()
    {
        return desktop_reminders(
            dir.path(),
            [this](notification const& n, std::function<void(bool)> answer) {
                shown.push_back(n);
                owed.push_back(std::move(answer));
            },
            files);
    }
    void service_answers(bool taken)
    {
        for (auto& answer : std::exchange(owed, {})) {
            answer(taken);
        }
    }
    std::filesystem::path file() const { return dir.path() / reminder_file_name; }
    std::vector<notification> in_file()
    {
        std::optional<reminder_list> const list = reminder_list::load(*files, dir.path());
        return list ? list->notifications() : std::vector<notification>{};
    }
    std::vector<std::string> bodies_in_file()
    {
        std::vector<std::string> bodies;
        for (notification const& n : in_file()) {
            bodies.push_back(n.body);
        }
        return bodies;
    }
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

// A file written in any order (by hand, or by another version) reads in fire order, and reminders
// due at the same moment keep the order of the file.
TEST_F(reminders_test, a_file_in_any_order_reads_in_fire_order_ties_as_written)
{
    std::ofstream out(file(), std::ios::binary);
    for (int i = 0; i < 2000; ++i) {
        int const day = 28 - (i % 4);
        out << "[reminder " << i << "]\nFire=" << format_real(at(day)) << "\nBody=\"" << day << "-" << i
            << "\"\n\n";
    }
    out.close();
    auto const loaded = in_file();
    ASSERT_EQ(loaded.size(), 2000U);
    for (std::size_t i = 1; i < loaded.size(); ++i) {
        ASSERT_LE(loaded[i - 1].fire_at, loaded[i].fire_at) << i;
    }
    EXPECT_EQ(loaded[0].body, "25-3");
    EXPECT_EQ(loaded[1].body, "25-7");
    EXPECT_EQ(loaded[499].body, "25-1999");
    EXPECT_EQ(loaded[500].body, "26-2");
    EXPECT_EQ(loaded[1999].body, "28-1996");
}

TEST_F(reminders_test, a_reminder_is_due_from_its_fire_time_on)
{
    reminder_list list;
    list.add(reminder(at(25)));
    list.add(reminder(at(27)));
    EXPECT_FALSE(list.take_due(at(25) - 1e-6));
    EXPECT_EQ(list.take_due(at(25)), reminder(at(25)));
    EXPECT_EQ(list.next_fire_time(), at(27));
    EXPECT_EQ(list.size(), 1U);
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
    service_answers(true);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "first");
    EXPECT_EQ(bodies_in_file(), (std::vector<std::string>{"second"}));
    running.deliver_due(at(26));
    service_answers(true);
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
    service_answers(true);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "day 27");
    EXPECT_EQ(bodies_in_file(), (std::vector<std::string>{"day 29"}));

    auto third_launch = launch();
    third_launch.deliver_due(at(28, 12));
    EXPECT_EQ(shown.size(), 1U);
}

// A reminder leaves the file only once the service has taken it, however late it answers (after
// the app has moved on, or ended); one the service did not take waits for the next launch, and is
// not tried again every frame meanwhile.
struct answer_case {
    char const* name;
    bool taken;
    bool app_ends_first;  // the answer comes after the app's reminders are gone
    std::vector<std::string> left;
};

void PrintTo(answer_case const& c, std::ostream* out) { *out << c.name; }

class reminders_answer : public reminders_test, public ::testing::WithParamInterface<answer_case> {};

TEST_P(reminders_answer, a_reminder_stays_in_the_file_until_the_service_took_it)
{
    answer_case const& c = GetParam();
    {
        auto earlier_run = launch();
        earlier_run.schedule(reminder(at(25), "due"));
        earlier_run.schedule(reminder(at(29), "later"));
    }
    {
        auto running = launch();
        running.deliver_due(at(26));
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(bodies_in_file(), (std::vector<std::string>{"due", "later"})) << "dropped before it was shown";
        if (!c.app_ends_first) {
            service_answers(c.taken);
            for (int hour = 10; hour < 14; ++hour) {
                running.deliver_due(at(26, hour));
            }
            EXPECT_EQ(shown.size(), 1U);
        }
    }
    service_answers(c.taken);
    EXPECT_EQ(bodies_in_file(), c.left);

    auto next_launch = launch();
    next_launch.deliver_due(at(26, 15));
    EXPECT_EQ(shown.size(), c.taken ? 1U : 2U);
}

INSTANTIATE_TEST_SUITE_P(
    answers, reminders_answer,
    ::testing::Values(answer_case{"taken", true, false, {"later"}},
                      answer_case{"not_taken", false, false, {"due", "later"}},
                      answer_case{"taken_after_the_app_ended", true, true, {"later"}}),
    [](auto const& shown) { return std::string(shown.param.name); });

// A reminder file that cannot be rewritten keeps what it held; the run shows a due reminder once
// and does not repeat it every frame.
TEST_F(reminders_test, a_failed_write_leaves_the_file_and_shows_nothing_twice)
{
    auto running = launch();
    running.schedule(reminder(at(25), "kept"));
    files->renames_fail = true;
    running.schedule(reminder(at(26), "not written"));
    EXPECT_EQ(bodies_in_file(), (std::vector<std::string>{"kept"}));
    for (int hour = 9; hour < 14; ++hour) {
        running.deliver_due(at(27, hour));
        service_answers(true);
    }
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].body, "kept");
    EXPECT_EQ(in_file().size(), 1U);
}

// The app never writes a file it could not read back whole.
TEST_F(reminders_test, a_list_too_large_to_read_back_is_not_written)
{
    reminder_list small;
    small.add(reminder(at(25), "kept"));
    ASSERT_TRUE(small.save(*files, dir.path()));
    reminder_list large;
    std::string const body(std::size_t{1} << 20, 'x');
    for (std::int64_t written = 0; written <= largest_file_read; written += std::int64_t{1} << 20) {
        large.add(reminder(at(26), body));
    }
    EXPECT_FALSE(large.save(*files, dir.path()));
    EXPECT_EQ(bodies_in_file(), (std::vector<std::string>{"kept"}));
}

TEST_F(reminders_test, a_damaged_file_keeps_what_can_be_read)
{
    std::ofstream(file(), std::ios::binary)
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

// What cannot be read whole is never written over in the run, so the reminders it holds stay for
// a run that can read them, and its permissions are never copied onto a new file.
struct unreadable_case {
    char const* name;
    std::function<void(reminders_test&)> make;
    std::function<bool(reminders_test&)> still_there;
};

void PrintTo(unreadable_case const& c, std::ostream* out) { *out << c.name; }

class reminders_unreadable : public reminders_test, public ::testing::WithParamInterface<unreadable_case> {};

TEST_P(reminders_unreadable, is_never_written_over)
{
    unreadable_case const& c = GetParam();
    {
        auto earlier_run = launch();
        earlier_run.schedule(reminder(at(25), "scheduled before"));
    }
    c.make(*this);
    {
        auto running = launch();
        running.deliver_due(at(24));
        running.schedule(reminder(at(28), "new"));
        running.deliver_due(at(26));
        // Readable again in the same run: still not written, since the run did not read it.
        files->reads_denied = false;
        running.schedule(reminder(at(29), "newer"));
        running.deliver_due(at(27));
    }
    EXPECT_TRUE(c.still_there(*this));
    EXPECT_TRUE(shown.empty());
}

bool holds_the_old_reminder(reminders_test& fixture)
{
    fixture.files->reads_denied = false;
    return fixture.bodies_in_file() == std::vector<std::string>{"scheduled before"};
}

INSTANTIATE_TEST_SUITE_P(
    files, reminders_unreadable,
    ::testing::Values(
        unreadable_case{"fifo",
                        [](reminders_test& fixture) {
                            std::filesystem::remove(fixture.file());
                            ASSERT_EQ(::mkfifo(fixture.file().c_str(), 0600), 0);
                        },
                        [](reminders_test& fixture) { return std::filesystem::is_fifo(fixture.file()); }},
        unreadable_case{"over_the_size_limit",
                        [](reminders_test& fixture) {
                            std::filesystem::resize_file(fixture.file(), largest_file_read + 1);
                        },
                        [](reminders_test& fixture) {
                            return std::filesystem::file_size(fixture.file()) ==
                                   static_cast<std::uintmax_t>(largest_file_read + 1);
                        }},
        unreadable_case{"no_read_permission", [](reminders_test& fixture) { fixture.files->reads_denied = true; },
                        holds_the_old_reminder},
        unreadable_case{"a_directory",
                        [](reminders_test& fixture) {
                            std::filesystem::remove(fixture.file());
                            std::filesystem::create_directory(fixture.file());
                        },
                        [](reminders_test& fixture) { return std::filesystem::is_directory(fixture.file()); }}),
    [](auto const& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace corelyn
