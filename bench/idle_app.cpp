// The app's window frame loop as the idle benchmark runs it, with its own figures printed:
//   idle_app menu        stays on the main menu, whose icon turns every 8 frames
//   idle_app panel       stays on the main menu with the house interstitial over it
//   idle_app settings    goes to the settings screen, which never changes
//   idle_app records     goes to the first history page, which never changes
//   idle_app training    goes to the training overview, under the fitness test's dialog
//   idle_app redraw N    draws the main menu in full N times and prints the CPU time per redraw
// Every mode but panel closes the interstitial with Escape when it shows, as a user would. It
// prints its window's size in pixels, the moment of its first presented frame as it happens,
// and, when asked to quit, its frame counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/rooms.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace {

long long monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The main menu's button that leads to the mode's screen, pressed once the menu is armed.
std::optional<corelyn::point> button_of(std::string_view mode)
{
    if (mode == "settings") {
        return corelyn::point{320, 850};
    }
    if (mode == "records") {
        return corelyn::point{320, 780};
    }
    if (mode == "training") {
        return corelyn::point{320, 570};
    }
    return std::nullopt;
}

void press_escape()
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&event);
}

// Draws the main menu in full n times once it has settled, and prints the CPU time of one.
int redraw(std::filesystem::path const& data_dir, long n)
{
    std::string error;
    auto device = corelyn::sdl_platform::create(CORELYN_ASSET_DIR, error);
    if (!device) {
        std::fprintf(stderr, "idle_app: %s\n", error.c_str());
        return 1;
    }
    corelyn::save_store store(data_dir, [&device] { return device->now(); });
    corelyn::shell app(*device, store, corelyn::app_rooms);
    corelyn::frame_input input;
    for (int frame = 0; frame < 30; ++frame) {
        corelyn::run_frame(*device, app, input);
    }
    double const start = thread_cpu_seconds();
    for (long i = 0; i < n; ++i) {
        device->invalidate();
        device->present(app.drawing());
    }
    std::printf("redraw_cpu_us %.1f\n", (thread_cpu_seconds() - start) * 1e6 / static_cast<double>(n));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view const mode = argc > 1 ? argv[1] : "menu";
    bool const known = mode == "menu" || mode == "panel" || mode == "redraw" || button_of(mode);
    if (!known) {
        std::fprintf(stderr, "idle_app: unknown mode '%.*s'\n", static_cast<int>(mode.size()), mode.data());
        return 2;
    }
    corelyn::temporary_directory data("corelyn-idle-");
    // Built beside the benchmarks, not beside the app, so it names the build's assets itself.
    setenv("CORELYN_ASSET_DIR", CORELYN_ASSET_DIR, 0);
    if (mode == "redraw") {
        return redraw(data.path(), argc > 2 ? std::atol(argv[2]) : 100);
    }
    long frame = 0;
    corelyn::frame_counts counts;
    // Lateness is counted apart from start-up, after the first three seconds.
    constexpr long settling_frames = 90;
    long late_when_settled = 0;
    auto const began = std::chrono::steady_clock::now();
    // The app as it runs, with the benchmark's presses and reports added through hooks.
    int const code = corelyn::run_window(data.path(), corelyn::app_rooms, [&](corelyn::sdl_platform& device) {
        int pixels_w = 0;
        int pixels_h = 0;
        SDL_GetWindowSizeInPixels(device.window(), &pixels_w, &pixels_h);
        std::printf("window %d %d\n", pixels_w, pixels_h);
        std::fflush(stdout);
        // The hook is part of every frame measured, so it decides what it can beforehand.
        auto const* ads = mode == "panel" ? nullptr : dynamic_cast<corelyn::house_ads const*>(&device.ads());
        device.add_frame_hook([&, button = button_of(mode), ads](corelyn::frame_input& input) {
            counts = device.counts();
            if (counts.frames == settling_frames) {
                late_when_settled = counts.late;
            }
            if (frame++ == 20 && button) {
                input.presses.push_back(*button);
            }
            if (ads != nullptr && ads->look().panel) {
                press_escape();
            }
        });
        device.add_present_hook([&device] {
            if (device.counts().redraws == 1) {
                std::printf("first_present %lld\n", monotonic_ns());
                std::fflush(stdout);
            }
        });
    });
    std::printf("frames %ld late %ld late_after_3s %ld redraws %ld seconds %.3f\n", counts.frames, counts.late,
                counts.late - late_when_settled, counts.redraws,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return code;
}
