// Runs the shell in the SDL window: input, one frame of the core, present, then sleep to the beat.
#include "platform/sdl/sdl_loop.h"

#include <SDL.h>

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

// The assets beside the executable, or where an install put them (share/corelyn beside its bin
// directory, so an installed tree can move whole), else those of the build tree.
std::filesystem::path asset_directory()
{
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path const executable_dir(base);
        SDL_free(base);
        for (std::filesystem::path const& candidate :
             {executable_dir / "assets", (executable_dir / ".." / "share" / "corelyn").lexically_normal()}) {
            std::error_code ec;
            if (std::filesystem::is_directory(candidate / "images", ec)) {
                return candidate;
            }
        }
    }
    return CORELYN_ASSET_DIR;
}

std::optional<std::filesystem::path> default_data_directory(std::string& error)
{
    char* pref = SDL_GetPrefPath("corelyn", "dud-azevazo");
    if (pref == nullptr) {
        error = SDL_GetError();
        return std::nullopt;
    }
    std::filesystem::path const dir = pref;
    SDL_free(pref);
    return dir;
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

int run_window(std::filesystem::path const& data_dir, std::function<void(sdl_platform&)> const& prepare)
{
    // Reminders that fell due while the app was closed show once, at launch.
    desktop_notifier notifier("Corelyn Dud Azevazo");
    desktop_reminders reminders(data_dir, [&notifier](notification const& note) { notifier.show(note); });
    reminders.deliver_due(local_now());

    std::string error;
    auto device = sdl_platform::create(asset_directory(), error);
    if (!device) {
        std::cerr << "corelyn: " << error << '\n';
        return 1;
    }
    // Each training day's reminder goes into the file, and one that falls due while the app runs
    // shows at once.
    device->set_scheduler([&reminders](notification const& note) { reminders.schedule(note); });
    sdl_platform& platform = *device;
    device->add_frame_hook([&reminders, &platform](frame_input&) { reminders.deliver_due(platform.now()); });
    if (prepare) {
        prepare(*device);
    }
    save_store store(data_dir, [&device] { return device->now(); });
    shell app(*device, store);
    frame_input input;
    while (run_frame(*device, app, input)) {
    }
    return 0;
}

}  // namespace corelyn
