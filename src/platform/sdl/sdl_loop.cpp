// Runs the shell in the SDL window: input, one frame of the core, present, then sleep to the beat.
#include "platform/sdl/sdl_loop.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/local_clock.h"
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
    device.present(app.drawing());
    device.wait_for_next_frame();
    return true;
}

int run_window(std::filesystem::path const& data_dir, room_table const& rooms,
               std::function<void(sdl_platform&)> const& prepare)
{
    desktop_notifier notifier("Corelyn Dud Azevazo");
    desktop_reminders reminders(data_dir, [&notifier](notification const& note) { notifier.show(note); });
    std::string error;
    auto device = sdl_platform::create(asset_directory(), error);
    if (!device) {
        std::cerr << "corelyn: " << error << '\n';
        return 1;
    }
    // Reminders that fell due while the app was closed show once, at launch, once the window is
    // open: an app that cannot open it leaves them for the next try.
    reminders.deliver_due(local_now());
    // Each training day's reminder goes into the file, and one that falls due while the app runs
    // shows at once.
    device->set_scheduler([&reminders](notification const& note) { reminders.schedule(note); });
    sdl_platform& platform = *device;
    device->add_frame_hook([&reminders, &platform](frame_input&) { reminders.deliver_due(platform.now()); });
    if (prepare) {
        prepare(*device);
    }
    save_store store(data_dir, [&device] { return device->now(); });
    shell app(*device, store, rooms);
    frame_input input;
    while (run_frame(*device, app, input)) {
    }
    return 0;
}

}  // namespace corelyn
