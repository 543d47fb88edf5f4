// Runs the shell in the SDL window: input, one frame of the core, present, then sleep to the beat.
#include "platform/sdl/sdl_loop.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/reminders.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn {

std::filesystem::path asset_directory()
{
    if (char const* chosen = std::getenv("CORELYN_ASSET_DIR"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        // Without /proc the executable's place is unknown; opening the fonts then says what is missing.
        return {};
    }
    std::filesystem::path const executable_dir(base);
    SDL_free(base);
    std::filesystem::path const installed = (executable_dir / CORELYN_ASSETS_FROM_BINDIR).lexically_normal();
    for (std::filesystem::path const& candidate : {executable_dir / "assets", installed}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate / "images", ec)) {
            return candidate;
        }
    }
    // Named in the error that the missing fonts give, it says where an install should have put them.
    return installed;
}

bool run_frame(sdl_platform& device, shell& app, frame_input& input)
{
    if (!device.poll(input)) {
        return false;
    }
    app.run_frame(input);
    device.show_buttons(app.buttons(), app.pressed());
    device.present(app.drawing());
    device.wait_for_next_frame();
    return true;
}

int run_window(std::filesystem::path const& data_dir, room_table const& rooms,
               std::function<void(sdl_platform&)> const& prepare)
{
    std::string error;
    auto device = sdl_platform::create(asset_directory(), error);
    if (!device) {
        std::cerr << "corelyn: " << error << '\n';
        return 1;
    }
    sdl_platform& platform = *device;
    // A click on a reminder brings the window to the front, minimised or not.
    desktop_notifier notifier({std::string(notifier_app_name), [&platform] {
                                   SDL_RestoreWindow(platform.window());
                                   SDL_RaiseWindow(platform.window());
                               }});
    desktop_reminders reminders(data_dir, [&notifier](notification const& note, std::function<void(bool)> answer) {
        notifier.show(note, std::move(answer));
    });
    // Each training day's reminder goes into the file.
    device->set_scheduler([&reminders](notification const& note) { reminders.schedule(note); });
    if (prepare) {
        prepare(*device);
    }
    save_store store(data_dir, [&device] { return device->now(); });
    shell app(*device, store, rooms);
    frame_input input;
    // Between frames the service's answers are run, and once a second the reminders looked at:
    // those that fell due while the app was closed show right after the first frame, and one that
    // falls due while it runs within a second, while the frames between leave the clock alone. The
    // service answers in a later frame, so a slow one never holds up the window.
    for (long frame = 0; run_frame(*device, app, input); ++frame) {
        notifier.poll();
        if (frame % sdl_platform::frames_per_second == 0) {
            reminders.deliver_due(platform.now());
        }
    }
    return 0;
}

}  // namespace corelyn
