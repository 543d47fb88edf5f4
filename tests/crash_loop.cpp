// The crash loop: runs the real app on a replay of whole training days back to back, kills it with
// SIGKILL at random moments, and after each kill checks that the save file is a complete state
// the run wrote, then that the next start clears what the killed run left and changes nothing.
//
//     crash_loop APP KILLS [SEED]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/temporary_directory.h"
#include "store/file_replace.h"
#include "store/ini_text.h"
#include "store/save_store.h"

extern char** environ;

namespace corelyn {
namespace {

// Code 111 keeps its sets, 4, 3 and 3, when every day is rated just right.
constexpr double first_set = 4;
constexpr double second_set = 3;
constexpr double day_sum = 10;
constexpr std::string_view day_date = "5/3/2026";

// Far more days than a run lives to finish, so every run is killed while it writes.
std::string days_script(int days)
{
    std::string script = "clock 2026-03-05 09:00\nwait 15\n";
    for (int day = 0; day < days; ++day) {
        // Training, start; done, continue, done, continue, done; just right; continue twice.
        script += "press 320 570\npress 320 750\n";
        for (int step = 0; step < 5; ++step) {
            script += "wait 15\npress 320 850\n";
        }
        script += "wait 15\npress 320 750\nwait 15\npress 320 850\nwait 15\npress 320 850\nwait 15\n";
    }
    return script;
}

std::string read_text(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the file held after a kill, once it passed every check.
struct stored_state {
    double total = 0;
    double day = 0;
};

class crash_loop {
public:
    crash_loop(std::filesystem::path app, std::uint32_t seed)
        : app_(std::move(app)),
          random_(seed),
          data_(scratch_.path() / "data"),
          script_(scratch_.path() / "days.script"),
          launch_(scratch_.path() / "launch.script")
    {
        std::filesystem::create_directory(data_);
        std::ofstream(script_) << days_script(3000);
        std::ofstream(launch_) << "clock 2026-03-05 09:00\nwait 1\n";
        // The fitness test answered and code 111 chosen, written by the store itself.
        save_store store(data_);
        auto access = store.open();
        access.write(keys::firsttime, 0);
        access.write(keys::progress, 111);
        access.close();
    }

    // Runs the app once and kills it after a random time, then starts it once more and lets it run
    // to its end; returns what is wrong, if anything.
    std::optional<std::string> kill_once()
    {
        std::uniform_int_distribution<int> delay_us(0, 200'000);
        pid_t const killed = start(script_);
        if (killed < 0) {
            return "cannot start " + app_.string();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random_)));
        ::kill(killed, SIGKILL);
        int status = 0;
        ::waitpid(killed, &status, 0);
        if (!WIFSIGNALED(status)) {
            return "the app ended by itself, status " + std::to_string(status) + ", before it was killed";
        }
        if (auto const wrong = check(killed)) {
            return wrong;
        }

        std::string const before = read_text(data_ / store_file_name);
        pid_t const next = start(launch_);
        if (next < 0) {
            return "cannot start " + app_.string();
        }
        ::waitpid(next, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return "the start after a kill failed, status " + std::to_string(status);
        }
        if (!temporaries().empty()) {
            return "the start after a kill left " + temporaries().front();
        }
        if (read_text(data_ / store_file_name) != before) {
            return "the start after a kill changed the save file";
        }
        return std::nullopt;
    }

    void report(int kills) const
    {
        std::cout << kills << " kills: " << state_.day << " training days and " << state_.total
                  << " sit-ups stored; kills between days " << partial_[0] << ", after set 1 " << partial_[1]
                  << ", after set 2 " << partial_[2] << ", between the day and its third set " << partial_[3]
                  << "; a temporary file was left " << temporaries_left_ << " times\n";
    }

private:
    pid_t start(std::filesystem::path const& script_file)
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::string const app = app_.string();
        std::string const script = script_file.string();
        std::string const data = data_.string();
        std::vector<char*> argv{const_cast<char*>(app.c_str()),    const_cast<char*>("--replay"),
                                const_cast<char*>(script.c_str()), const_cast<char*>("--data-dir"),
                                const_cast<char*>(data.c_str()),   nullptr};
        pid_t pid = -1;
        int const failed = posix_spawn(&pid, app.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        return failed == 0 ? pid : -1;
    }

    // The names of the replacements' temporary files in the data directory.
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(data_)) {
            std::string name = entry.path().filename().string();
            if (temporary_file_owner(name)) {
                names.push_back(std::move(name));
            }
        }
        return names;
    }

    std::optional<std::string> check(pid_t killed)
    {
        std::filesystem::path const file = data_ / store_file_name;
        for (auto const& entry : std::filesystem::directory_iterator(data_)) {
            std::string const name = entry.path().filename().string();
            if (name != store_file_name && name != store_lock_name && !temporary_file_owner(name)) {
                return "a stray file was left: " + name;
            }
        }
        // Every start clears what earlier runs left, so a temporary file can only be the killed run's.
        std::vector<std::string> const left = temporaries();
        for (std::string const& name : left) {
            if (temporary_file_owner(name) != killed) {
                return "a temporary file of an earlier run was left: " + name;
            }
        }
        temporaries_left_ += left.empty() ? 0 : 1;
        std::string const text = read_text(file);
        if (text.empty()) {
            return "the save file is missing or empty";
        }
        // A complete write is exactly what the writer makes of its own document.
        if (format_ini(parse_ini(text)) != text) {
            return "the save file is not a complete write:\n" + text;
        }

        save_store store(data_);
        auto view = store.view();
        stored_state const now{view.read(keys::total), view.read(keys::day)};
        if (view.read(keys::firsttime) != 0 || view.read(keys::progress) != 111) {
            return "the fitness test's answer or the code was lost:\n" + text;
        }
        if (now.day < state_.day) {
            return "training days were lost:\n" + text;
        }
        for (double d = 0; d < now.day; ++d) {
            if (view.read(keys::date, d) != day_date || view.read(keys::dailytotal, d) != day_sum) {
                return "day " + std::to_string(static_cast<long>(d)) + " lacks its date or sum:\n" + text;
            }
        }
        if (view.read(keys::date, now.day) != keys::date.fallback ||
            view.read(keys::dailytotal, now.day) != keys::dailytotal.fallback) {
            return "an entry lies beyond the day count:\n" + text;
        }
        // Each run adds whole days and then, if killed mid-day, the sets it finished. The third set
        // is added just after the day is counted, in an access of its own, so a kill between the
        // two leaves a counted day whose third set is not in the total yet.
        double const sets = now.total - state_.total - (now.day - state_.day) * day_sum;
        std::map<double, int> const partial{
            {0, 0}, {first_set, 1}, {first_set + second_set, 2}, {first_set + second_set - day_sum, 3}};
        auto const found = partial.find(sets);
        if (found == partial.end()) {
            return "the total " + std::to_string(now.total) + " is not the days and sets stored:\n" + text;
        }
        ++partial_[static_cast<std::size_t>(found->second)];
        state_ = now;
        return std::nullopt;
    }

    std::filesystem::path app_;
    std::mt19937 random_;
    temporary_directory scratch_{"corelyn-crash-"};
    std::filesystem::path data_;
    std::filesystem::path script_;
    std::filesystem::path launch_;
    stored_state state_;
    std::array<int, 4> partial_{};
    int temporaries_left_ = 0;
};

}  // namespace
}  // namespace corelyn

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: crash_loop APP KILLS [SEED]\n";
        return 2;
    }
    int const kills = std::atoi(argv[2]);
    auto const seed = argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10))
                                : static_cast<std::uint32_t>(std::random_device{}());
    std::cout << "seed " << seed << '\n';
    corelyn::crash_loop loop(argv[1], seed);
    for (int i = 1; i <= kills; ++i) {
        if (auto const wrong = loop.kill_once()) {
            std::cout << "kill " << i << ": " << *wrong << '\n';
            return 1;
        }
    }
    loop.report(kills);
    return 0;
}
