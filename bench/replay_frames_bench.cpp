// Measures how many idle frames a second the headless replay runs on a few screens: a long wait
// on the main menu, the training overview and a history page, on a save file with a history.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "store/save_store.h"

namespace {

using namespace corelyn;

// Times idle waits of the replay on three screens and prints a median frame rate for each. main
// registers every screen once per round; each run of idle_frames_on builds its own save directory,
// presses its way to the screen and times only the waiting there. rate_reporter groups the rates
// by the part of the benchmark name before the slash, and main sorts them after all runs are done.
constexpr int rounds = 5;
constexpr std::int64_t frames_per_wait = 100000;

struct screen_path {
    char const* name;
    std::vector<replay::press> presses;  // from the main menu, each once the screen before it is armed
};

void idle_frames_on(benchmark::State& state, screen_path const* path)
{
    temporary_directory data("corelyn-replay-bench-");
    std::string text = "[save1]\nFirsttime=0\nProgress=312\nTotal=4321\nDay=40\n[Date]\n";
    for (int day = 0; day < 40; ++day) {
        // Days of the month repeat after 28: day 0 and day 28 both give 1/3/2026, so each date
        // exists in March.
        text += std::to_string(day) + "=" + std::to_string(1 + day % 28) + "/3/2026\n";
    }
    text += "[Dailytotal]\n";
    for (int day = 0; day < 40; ++day) {
        text += std::to_string(day) + "=" + std::to_string(20 + day) + "\n";
    }
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the session is given the directory.
    std::ofstream(data.path() / store_file_name, std::ios::binary) << text;
    // The trace of a long wait is empty; whatever the way there wrote is dropped.
    std::ostream discard(nullptr);
    replay::session run(data.path(), app_rooms, discard);
    // Runs before the timed loop, like the presses, so the way to the screen does not count
    // towards the rate.
    run.run(replay::wait_frames{20});
    for (replay::press const& p : path->presses) {
        run.run(p);
        run.run(replay::wait_frames{20});
    }
    for (auto _ : state) {
        run.run(replay::wait_frames{frames_per_wait});
    }
    state.SetItemsProcessed(state.iterations() * frames_per_wait);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    static screen_path const menu{"main_menu", {}};
    static screen_path const overview{"training_overview", {{320, 570}}};
    static screen_path const page{"history_page_2", {{320, 780}, {510, 630}}};
    // Rounds form the outer loop, so a slow spell of the machine is spread over the screens rather
    // than falling on one.
    for (int round = 0; round < rounds; ++round) {
        for (screen_path const* s : {&menu, &overview, &page}) {
            std::string const name = std::string(s->name) + "/" + std::to_string(round);
            benchmark::RegisterBenchmark(name.c_str(), idle_frames_on, s)->Unit(benchmark::kMillisecond);
        }
    }

    struct rate_reporter : benchmark::ConsoleReporter {
        void ReportRuns(std::vector<Run> const& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (Run const& run : runs) {
                // Leaves out aggregate rows and failed runs, which would distort the median.
                if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                    std::string const name = run.benchmark_name();
                    // Time per iteration, converted from the run's unit to seconds: 12.5 ms / 1000
                    // is 0.0125 s, and 100000 frames in that time are 8 million a second.
                    double const seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                    per_screen[name.substr(0, name.find('/'))].push_back(static_cast<double>(frames_per_wait) /
                                                                         seconds);
                }
            }
        }
        std::map<std::string, std::vector<double>> per_screen;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("idle replay frames a second (CPU time), median of %d rounds (goal >= 8 M):\n", rounds);
    for (auto& [screen, rates] : reporter.per_screen) {
        std::sort(rates.begin(), rates.end());
        // With five rates, index 2 is the middle one. A screen enters the map only with its first
        // rate, so the list is never empty.
        std::printf("  %-18s %.2f M\n", screen.c_str(), rates[rates.size() / 2] * 1e-6);
    }
    return 0;
}
