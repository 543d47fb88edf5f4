// The app's window frame loop as the idle benchmark runs it, with its own figures printed:
//   idle_app menu        stays on the main menu, whose icon turns every 8 frames
//   idle_app still       goes to a screen that never changes
//   idle_app redraw N    draws the main menu in full N times and prints the CPU time per redraw
// It reports the moment of its first presented frame and, when asked to quit, its frame counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

}  // namespace

int main(int argc, char** argv)
{
    std::string_view const mode = argc > 1 ? argv[1] : "menu";
    corelyn::temporary_directory data("corelyn-idle-");
    std::string error;
    auto device = corelyn::sdl_platform::create(CORELYN_ASSET_DIR, error);
    if (!device) {
        std::fprintf(stderr, "idle_app: %s\n", error.c_str());
        return 1;
    }
    long frame = 0;
    // The settings button, once the menu is armed: the settings room's screen never changes.
    device->add_frame_hook([&frame, mode](corelyn::frame_input& input) {
        if (mode == "still" && frame == 20) {
            input.presses.push_back({320, 850});
        }
    });
    corelyn::save_store store(data.path(), [&device] { return device->now(); });
    corelyn::shell app(*device, store, corelyn::app_rooms);
    corelyn::frame_input input;
    bool reported = false;
    auto const began = std::chrono::steady_clock::now();
    // Lateness is counted apart from start-up, after the first three seconds.
    constexpr long settling_frames = 90;
    long late_when_settled = 0;
    while (corelyn::run_frame(*device, app, input)) {
        ++frame;
        if (frame == settling_frames) {
            late_when_settled = device->counts().late;
        }
        if (!reported && device->counts().redraws > 0) {
            std::printf("first_present %lld\n", monotonic_ns());
            std::fflush(stdout);
            reported = true;
        }
        if (mode == "redraw" && frame == 30) {
            long const n = argc > 2 ? std::atol(argv[2]) : 100;
            double const start = thread_cpu_seconds();
            for (long i = 0; i < n; ++i) {
                device->invalidate();
                device->present(app.drawing());
            }
            std::printf("redraw_cpu_us %.1f\n",
                        (thread_cpu_seconds() - start) * 1e6 / static_cast<double>(n));
            return 0;
        }
    }
    corelyn::frame_counts const& c = device->counts();
    std::printf("frames %ld late %ld late_after_3s %ld redraws %ld seconds %.3f\n", c.frames, c.late,
                c.late - late_when_settled, c.redraws,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return 0;
}
