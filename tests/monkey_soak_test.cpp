// The monkey soak over every screen: a seeded stream of events with the app's invariants checked
// throughout, invariants that catch a damaged state, and a fault cut down to the script showing it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "monkey.h"
#include "store/save_store.h"
#include "test_support.h"

namespace corelyn {
namespace {

// CORELYN_SOAK_EVENTS and CORELYN_SOAK_SEEDS (comma-separated) make the long runs.
long soak_events()
{
    char const* given = std::getenv("CORELYN_SOAK_EVENTS");
    return given == nullptr ? 100'000 : std::atol(given);
}

std::vector<std::uint32_t> soak_seeds()
{
    char const* given = std::getenv("CORELYN_SOAK_SEEDS");
    std::vector<std::uint32_t> seeds;
    std::stringstream list(given == nullptr ? "20261223" : given);
    for (std::string seed; std::getline(list, seed, ',');) {
        seeds.push_back(static_cast<std::uint32_t>(std::stoul(seed)));
    }
    return seeds;
}

// The text with the line of key set to value.
std::string with_value(std::string const& text, std::string const& key, auto const& value)
{
    std::ostringstream line;
    line << '\n' << key << '=' << value;
    return std::regex_replace(text, std::regex("\n" + key + "=[^\n]*"), line.str());
}

bool shows(replay::session const& run, kind k)
{
    for (controller const* c : run.app().live()) {
        if (c->what() == k) {
            return true;
        }
    }
    return false;
}

TEST(monkey_soak, every_invariant_holds_over_a_seeded_stream_of_events)
{
    long const events = soak_events();
    for (std::uint32_t const seed : soak_seeds()) {
        SCOPED_TRACE(seed);
        auto const started = std::chrono::steady_clock::now();
        soak::run_result const result = soak::soak(seed, events);
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - started;

        soak::soak_figures const& f = result.figures;
        std::cout << "seed " << seed << ": " << f.events << " events, " << f.frames << " frames, "
                  << f.store_writes << " new save files, " << f.resets << " resets, at most " << f.most_days
                  << " days, " << took.count() << " s\n ";
        for (auto const& [screen, times] : f.screens_shown) {
            std::cout << ' ' << screen << ' ' << times;
        }
        std::cout << '\n';

        if (result.failure) {
            std::vector<soak::command> const shortest =
                soak::shrink(result.events, result.failure->invariant);
            ADD_FAILURE() << "after event " << result.failure->event << ": " << result.failure->invariant
                          << " (" << result.failure->detail << ")\nshortest replay script:\n"
                          << soak::script_of(shortest);
            continue;
        }
        EXPECT_EQ(f.events, events);
        // The stream reaches every screen, so every screen's handlers ran under the invariants.
        for (char const* screen :
             {"menu_screen", "plan_screen", "set_screen", "rest_screen", "tutorial_screen 1",
              "tutorial_screen 2", "tutorial_screen 3", "feedback_screen", "day_done_screen",
              "level_done_screen", "record_page 1", "record_page 2", "record_page 3", "record_page 4",
              "settings_screen", "reset_screen"}) {
            EXPECT_GT(f.screens_shown.count(screen), 0U) << screen << " was never shown";
        }
        EXPECT_GT(f.resets, 0);
    }
}

// Each store invariant catches the damage it is there for: the soak runs until a day is stored,
// then the file is edited behind the app's back once, on the main menu, and the next check fails.
TEST(monkey_soak, the_store_invariants_catch_a_damaged_file)
{
    struct damage_case {
        char const* invariant;
        // Rewrites the file's text, given the stored day count and total.
        std::string (*edit)(std::string const& text, long day, long total);
    };
    damage_case const cases[] = {
        {"\"Progress\" is one of the 72 codes",
         [](std::string const& text, long, long) { return with_value(text, "Progress", "7"); }},
        {"\"Total\" and \"Day\" never decrease but by a reset",
         [](std::string const& text, long, long total) { return with_value(text, "Total", total - 1); }},
        {"\"Day\" grows by one day at a time",
         [](std::string const& text, long day, long) { return with_value(text, "Day", day + 2); }},
        {"each day below \"Day\" has its date and sum",
         [](std::string const& text, long day, long) { return with_value(text, "Day", day + 1); }},
        {"no day entry lies at or above \"Day\"",
         [](std::string const& text, long day, long) {
             return text + "[Date]\n" + std::to_string(day) + "=1/1/2026\n";
         }},
        {"\"Total\" is the days' sums and the finished sets of the day under way",
         [](std::string const& text, long, long total) { return with_value(text, "Total", total + 1); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.invariant);
        bool edited = false;
        soak::extra_check const damage = [&](replay::session const& run) -> std::optional<std::string> {
            if (edited || !shows(run, kind::menu_screen)) {
                return std::nullopt;
            }
            std::filesystem::path const file = run.store().file();
            std::ifstream in(file, std::ios::binary);
            std::string const text((std::istreambuf_iterator<char>(in)), {});
            std::smatch day;
            std::smatch total;
            if (!std::regex_search(text, day, std::regex("\nDay=([1-9][0-9]*)\n")) ||
                !std::regex_search(text, total, std::regex("\nTotal=([0-9]+)\n"))) {
                return std::nullopt;
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << c.edit(text, std::stol(day[1]), std::stol(total[1]));
            edited = true;
            return std::nullopt;
        };
        soak::run_result const result = soak::soak(11, 100'000, damage);
        ASSERT_TRUE(edited) << "no day was stored";
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->invariant, c.invariant) << result.failure->detail;
    }
}

TEST(monkey_soak, a_fault_is_cut_down_to_the_shortest_script_that_shows_it)
{
    // A stand-in fault: reaching the reset screen.
    soak::extra_check const no_reset = [](replay::session const& run) -> std::optional<std::string> {
        if (shows(run, kind::reset_screen)) {
            return "the reset screen never shows";
        }
        return std::nullopt;
    };
    soak::run_result const result = soak::soak(7, 100'000, no_reset);
    ASSERT_TRUE(result.failure);
    ASSERT_EQ(result.failure->invariant, "the reset screen never shows");
    std::vector<soak::command> const shortest =
        soak::shrink(result.events, result.failure->invariant, no_reset);
    std::string const script = soak::script_of(shortest);

    // The menu's arming delay, its settings band, the settings' reset band: nothing shorter gets there.
    ASSERT_EQ(shortest.size(), 3U) << script;
    EXPECT_EQ(std::get<replay::wait_frames>(shortest[0]).frames, 15) << script;
    // The printed script, run as a replay, reaches the reset screen just as the soak did.
    testing::scratch_dir dir;
    std::ostringstream trace;
    std::ostringstream errors;
    ASSERT_EQ(replay::run_script(script, dir.path(), app_rooms, trace, errors), 0) << errors.str();
    EXPECT_NE(trace.str().find(" create reset_screen\n"), std::string::npos) << script << trace.str();
}

}  // namespace
}  // namespace corelyn
