// Measures one frame of the window app as it runs on a history page (the store read, the rows,
// the draw list and the window's check for a change) against one frame on the training overview,
// side by side: SDL's window platform on its dummy video driver, the shell and a real save file.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "core/date_time.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace {

using namespace corelyn;

constexpr int history_days = 40;
constexpr int rounds = 7;

// A save file of a user past the fitness test with history_days training days.
void write_history(std::filesystem::path const& directory)
{
    std::string text = "[save1]\nFirsttime=0\nProgress=312\nTotal=4321\nDay=" + std::to_string(history_days) +
                       "\nNextworkout=46000\n[Date]\n";
    date_time const first = make_date_time({2026, 1, 1}, 7, 30);
    for (int day = 0; day < history_days; ++day) {
        text += std::to_string(day) + "=" + date_text(date_of(add_days(first, 2 * day))) + "\n";
    }
    text += "[Dailytotal]\n";
    for (int day = 0; day < history_days; ++day) {
        text += std::to_string(day) + "=" + std::to_string(20 + day % 37) + "\n";
    }
    std::ofstream(directory / store_file_name, std::ios::binary | std::ios::trunc) << text;
}

struct screen_path {
    char const* name;
    std::vector<point> presses;  // from the main menu, each once the screen before it is armed
};

// Steady frames on the screen that the presses lead to: input, the core, the window's present.
void frames_on(benchmark::State& state, screen_path const* path)
{
    temporary_directory data("corelyn-page-bench-");
    write_history(data.path());
    std::string error;
    auto device = sdl_platform::create(CORELYN_ASSET_DIR, error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    save_store store(data.path(), [&device] { return device->now(); });
    shell app(*device, store, app_rooms);
    frame_input input;
    auto const frame = [&] {
        device->poll(input);
        app.run_frame(input);
        device->present(app.drawing());
    };
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    for (point const p : path->presses) {
        input.presses = {p};
        app.run_frame(input);
        for (int i = 0; i < 20; ++i) {
            frame();
        }
    }
    for (auto _ : state) {
        frame();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The dummy driver draws nothing anywhere, so the window's own work is all that is measured.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    static screen_path const overview{"training_overview", {{320, 570}}};
    static screen_path const page_1{"history_page_1", {{320, 780}}};
    static screen_path const page_2{"history_page_2", {{320, 780}, {510, 630}}};
    std::vector<screen_path const*> const screens{&overview, &page_1, &page_2};
    // Interleaved rounds, so every screen sees the same state of a shared, noisy machine.
    for (int round = 0; round < rounds; ++round) {
        for (screen_path const* s : screens) {
            std::string const name = std::string(s->name) + "/" + std::to_string(round);
            benchmark::RegisterBenchmark(name.c_str(), frames_on, s)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
        }
    }

    struct cpu_reporter : benchmark::ConsoleReporter {
        void ReportRuns(std::vector<Run> const& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (Run const& run : runs) {
                if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                    std::string const name = run.benchmark_name();
                    per_screen[name.substr(0, name.find('/'))].push_back(
                        run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6);
                }
            }
        }
        std::map<std::string, std::vector<double>> per_screen;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto const median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double const base = median(reporter.per_screen["training_overview"]);
    std::printf("CPU per frame, median of %d rounds: training overview %.2f us\n", rounds, base);
    for (char const* page : {"history_page_1", "history_page_2"}) {
        double const us = median(reporter.per_screen[page]);
        std::printf("  %s %.2f us: %.2fx the training overview (goal <= 1.25x)\n", page, us, us / base);
    }
    return 0;
}
