// A whole training day while the save file's writes fail at every step in turn, and from
// hand-damaged save files: the file only ever holds a state that was written whole, and the day
// goes on as if nothing happened.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "app_fixture.h"
#include "platform/replay/replay_driver.h"
#include "shell/shell.h"
#include "store/file_replace.h"
#include "store/ini_text.h"
#include "store/save_store.h"
#include "training/training_plan.h"

namespace corelyn {
namespace {

using namespace std::string_literals;

std::optional<std::string> read_text(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool has_temporaries(std::filesystem::path const& directory)
{
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
        if (temporary_file_owner(entry.path().filename().string())) {
            return true;
        }
    }
    return false;
}

// The steps of a replacement that can fail.
enum class step { create, write, sync_file, close_file, rename, sync_directory, count };

// Real file operations, except that the n-th call of one step fails with an error.
class faulty_files final : public posix_file_system {
public:
    struct fault {
        step at;
        long call;  // counted from 1
        int error;
        // The failing write first writes half of what it was given, as a disk that fills up does.
        bool cut_short = false;
    };

    explicit faulty_files(std::optional<fault> planned = std::nullopt) : planned_(planned) {}

    long calls(step s) const { return calls_[static_cast<std::size_t>(s)]; }
    bool fired() const { return fired_; }
    // What each rename that succeeded put in place: every version of the file written whole.
    std::vector<std::optional<std::string>> const& versions() const { return versions_; }

    int create_exclusive(std::filesystem::path const& path, std::uint32_t permissions) override
    {
        return fails(step::create) ? -1 : posix_file_system::create_exclusive(path, permissions);
    }
    int open_directory(std::filesystem::path const& path) override
    {
        int const descriptor = posix_file_system::open_directory(path);
        if (descriptor >= 0) {
            directories_.insert(descriptor);
        }
        return descriptor;
    }
    ssize_t write(int descriptor, char const* data, std::size_t size) override
    {
        if (full_) {
            full_ = false;
            errno = planned_->error;
            return -1;
        }
        if (!fails(step::write)) {
            return posix_file_system::write(descriptor, data, size);
        }
        if (planned_->cut_short && size > 1) {
            full_ = true;
            return posix_file_system::write(descriptor, data, size / 2);
        }
        return -1;
    }
    int sync(int descriptor) override
    {
        bool const directory = directories_.contains(descriptor);
        return fails(directory ? step::sync_directory : step::sync_file)
                   ? -1
                   : posix_file_system::sync(descriptor);
    }
    int close(int descriptor) override
    {
        if (directories_.erase(descriptor) == 0 && fails(step::close_file)) {
            // Linux releases the descriptor even when close reports an error.
            posix_file_system::close(descriptor);
            return -1;
        }
        return posix_file_system::close(descriptor);
    }
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override
    {
        if (fails(step::rename) || posix_file_system::rename(from, to) != 0) {
            return -1;
        }
        versions_.push_back(read_text(to));
        return 0;
    }

private:
    bool fails(step s)
    {
        long const call = ++calls_[static_cast<std::size_t>(s)];
        if (!planned_ || planned_->at != s || planned_->call != call) {
            return false;
        }
        fired_ = true;
        errno = planned_->error;
        return true;
    }

    std::optional<fault> planned_;
    std::array<long, static_cast<std::size_t>(step::count)> calls_{};
    std::set<int> directories_;
    bool full_ = false;
    bool fired_ = false;
    std::vector<std::optional<std::string>> versions_{std::nullopt};
};

// Frames in which nothing happens.
std::vector<frame_input> waiting(int frames)
{
    return std::vector<frame_input>(static_cast<std::size_t>(frames));
}
// A frame in which a press begins at (x, y).
frame_input pressing(int x, int y) { return {{point{x, y}}, {}}; }

// From launch: the fitness test confirmed with 15, three sets and two rests, too easy, the history
// and home again. Six of its handlers write the file.
std::vector<frame_input> training_day()
{
    std::vector<frame_input> frames = waiting(15);
    auto const add = [&frames](std::vector<frame_input> const& more) {
        frames.insert(frames.end(), more.begin(), more.end());
    };
    frames.push_back(pressing(320, 570));
    frame_input answer;
    answer.answers.push_back({1, true, 15});
    frames.push_back(answer);
    frames.push_back(pressing(320, 750));
    // Done, continue, done, continue, done; too easy; the result's continue; the history's continue.
    for (int step = 0; step < 8; ++step) {
        add(waiting(15));
        frames.push_back(pressing(320, 850));
    }
    add(waiting(15));
    return frames;
}

// Home to the settings, and hard: a changing write after the day.
std::vector<frame_input> harder_afterwards() { return {pressing(320, 850), pressing(500, 430)}; }

// What a run of frames did: the file and the screen after every frame, and what reached the device.
struct day_record {
    std::vector<std::optional<std::string>> files;
    std::vector<std::optional<std::string>> last_written;  // the newest version renamed into place
    std::vector<kind> screens;
    std::size_t notifications = 0;
    std::size_t dialogs = 0;
};

struct day_run : testing::app_fixture {
    explicit day_run(std::shared_ptr<faulty_files> with) : app_fixture({.files = with}), files(std::move(with)) {}

    void run(std::vector<frame_input> const& frames, day_record& record)
    {
        for (frame_input const& input : frames) {
            app.run_frame(input);
            record.files.push_back(read_text(store.file()));
            record.last_written.push_back(files->versions().back());
            record.screens.push_back(screen());
            ASSERT_FALSE(has_temporaries(dir.path())) << "frame " << app.frame();
        }
        record.notifications = device.notifications.size();
        record.dialogs = device.dialogs.size();
    }

    std::shared_ptr<faulty_files> files;
};

TEST(day_under_faults, every_step_of_every_write_failing_in_turn_loses_nothing_written_whole)
{
    day_run reference(std::make_shared<faulty_files>());
    day_record expected;
    reference.run(training_day(), expected);
    std::array<long, static_cast<std::size_t>(step::count)> in_a_day{};
    for (std::size_t s = 0; s < in_a_day.size(); ++s) {
        in_a_day[s] = reference.files->calls(static_cast<step>(s));
    }
    day_record expected_after;
    reference.run(harder_afterwards(), expected_after);
    // No file at first, then every version the run without faults wrote whole, in order.
    std::vector<std::optional<std::string>> const versions = reference.files->versions();
    ASSERT_EQ(versions.size(), 1U + 6U + 1U) << "six writes in a day and one after it";

    struct fault_case {
        char const* name;
        step at;
        int error;
        bool cut_short;
    };
    fault_case const cases[] = {
        {"the temporary file cannot be created", step::create, ENOSPC, false},
        {"the disk is full", step::write, ENOSPC, false},
        {"a write is cut short, then the disk is full", step::write, ENOSPC, true},
        {"fsync of the file fails", step::sync_file, EIO, false},
        {"close of the file fails", step::close_file, EIO, false},
        {"the rename fails", step::rename, EIO, false},
        {"fsync of the directory fails", step::sync_directory, EIO, false},
    };
    for (fault_case const& c : cases) {
        long const calls = in_a_day[static_cast<std::size_t>(c.at)];
        ASSERT_GE(calls, 6) << c.name << ": every write of the day takes this step";
        for (long n = 1; n <= calls; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(n));
            day_run run(std::make_shared<faulty_files>(faulty_files::fault{c.at, n, c.error, c.cut_short}));
            day_record got;
            run.run(training_day(), got);
            ASSERT_TRUE(run.files->fired());

            // Every version written whole is one the run without faults wrote, in the same order, and
            // after every frame the file is the last of them.
            std::vector<std::optional<std::string>> const& written = run.files->versions();
            std::size_t at = 0;
            for (auto const& version : written) {
                while (at < versions.size() && versions[at] != version) {
                    ++at;
                }
                ASSERT_LT(at, versions.size()) << "a version the day never holds:\n"
                                               << version.value_or("(no file)");
            }
            for (std::size_t frame = 0; frame < got.files.size(); ++frame) {
                ASSERT_EQ(got.files[frame], got.last_written[frame]) << "frame " << frame + 1;
            }
            // The day went on as without the fault, and nothing was reported.
            EXPECT_EQ(got.screens, expected.screens);
            EXPECT_EQ(got.notifications, expected.notifications);
            EXPECT_EQ(got.dialogs, expected.dialogs);
            // The next changing close writes everything the failed one held back.
            day_record after;
            run.run(harder_afterwards(), after);
            EXPECT_EQ(after.files.back(), expected_after.files.back());
        }
    }
}

// The sit-ups of a day on the code: the sum of its three sets.
double day_sum(double code)
{
    auto const plan = plan_for(code);
    return plan ? plan->set1 + plan->set2 + plan->set3 : 0;
}

TEST(day_under_faults, a_whole_day_from_a_damaged_save_file_keeps_what_is_readable)
{
    std::string const ten_megabytes(10 << 20, 'x');
    struct damaged_case {
        char const* name;
        std::string text;
        // What the day starts from: the readable values, defaults for the rest.
        bool asks_fitness_test;
        double progress;
        double total;
        double day;
        std::string date_0;  // the date of the first day afterwards
    };
    damaged_case const cases[] = {
        {"truncated in a value",
         "[save1]\nFirsttime=0\nProgress=213\nTotal=150\nDay=3\n[Date]\n0=1/3/2026\n1=3/", false, 213, 150, 3,
         "1/3/2026"},
        {"truncated in a key", "[save1]\nFirsttime=0\nProgress=213\nTotal=150\nDa", false, 213, 150, 0,
         "5/3/2026"},
        {"NUL bytes in a value and on a line",
         "[save1]\nFirsttime=0\n\0\0\0\nProgress=213\nTotal=4\0\0"
         "0\nDay=2\n"s,
         false, 213, 0, 2, "None"},
        {"CRLF line ends", "[save1]\r\nFirsttime=0\r\nProgress=213\r\nTotal=60\r\nDay=1\r\n", false, 213, 60,
         1, "None"},
        {"CR line ends", "[save1]\rFirsttime=0\rProgress=213\rTotal=60\rDay=1\r", false, 213, 60, 1, "None"},
        {"a byte order mark", "\xEF\xBB\xBF[save1]\nFirsttime=0\nProgress=213\nTotal=60\nDay=1\n", false, 213,
         60, 1, "None"},
        {"duplicate keys", "[save1]\nFirsttime=0\nProgress=111\nTotal=5\nDay=1\nProgress=213\nTotal=60\n",
         false, 213, 60, 1, "None"},
        {"duplicate sections",
         "[save1]\nFirsttime=0\nProgress=213\n[Date]\n0=1/3/2026\n[save1]\nTotal=60\nDay=1\n", false, 213, 60,
         1, "1/3/2026"},
        {"values in quotes", "[save1]\nFirsttime=\"0\"\nProgress=\"213\"\nTotal=\"60\"\nDay=\"1\"\n", false,
         213, 60, 1, "None"},
        {"a 10 MB value",
         "[save1]\nFirsttime=0\nProgress=213\nTotal=60\nDay=1\n[Date]\n0=" + ten_megabytes + "\n", false, 213,
         60, 1, ten_megabytes},
        {"a section without its ']'", "[save1\nFirsttime=0\nProgress=213\nTotal=60\nDay=1\n", false, 213, 60,
         1, "None"},
        {"keys before any section", "Firsttime=0\nProgress=213\nTotal=60\nDay=1\n", true, 111, 0, 0,
         "5/3/2026"},
    };
    for (damaged_case const& c : cases) {
        SCOPED_TRACE(c.name);
        testing::scratch_dir dir;
        std::filesystem::path const file = dir.path() / store_file_name;
        std::ofstream(file, std::ios::binary) << c.text;
        // Training, the fitness test cancelled where it is asked, start, three sets and two rests,
        // just right, the history, home.
        std::string script = "clock 2026-03-05 09:00\nwait 15\npress 320 570\n";
        script += c.asks_fitness_test ? "cancel\n" : "";
        script += "press 320 750\n";
        for (int step = 0; step < 5; ++step) {
            script += "wait 15\npress 320 850\n";
        }
        script += "wait 15\npress 320 750\nwait 15\npress 320 850\nwait 15\npress 320 850\n";
        std::ostringstream trace;
        std::ostringstream errors;
        ASSERT_EQ(replay::run_script(script, dir.path(), app_rooms, trace, errors), 0) << errors.str();
        EXPECT_NE(trace.str().find(" create feedback_screen\n"), std::string::npos);
        EXPECT_NE(trace.str().find(" create day_done_screen\n"), std::string::npos) << "the choice was taken";

        // The file reads back whole, with the day added to what was readable.
        std::string const after = read_text(file).value_or("");
        EXPECT_EQ(format_ini(parse_ini(after)), after) << "the writer's own form";
        save_store store(dir.path());
        auto view = store.view();
        EXPECT_EQ(view.read(keys::firsttime), c.asks_fitness_test ? 1 : 0);
        EXPECT_EQ(view.read(keys::progress), c.progress);
        EXPECT_EQ(view.read(keys::day), c.day + 1);
        EXPECT_EQ(view.read(keys::total), c.total + day_sum(c.progress));
        EXPECT_EQ(view.read(keys::date, c.day), "5/3/2026");
        EXPECT_EQ(view.read(keys::dailytotal, c.day), day_sum(c.progress));
        EXPECT_TRUE(view.read(keys::date, 0) == c.date_0) << "the first day's date was not kept";
    }
}

}  // namespace
}  // namespace corelyn
