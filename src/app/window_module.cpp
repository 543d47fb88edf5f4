// The window module's entry: the window or the replay, with the app's rooms.
#include <exception>
#include <iostream>
#include <type_traits>

#include "app/rooms.h"
#include "app/window_module.h"
#include "platform/replay/replay_process.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/sdl_screenshot.h"

extern "C" [[gnu::visibility("default")]] int corelyn_run_frames(corelyn::frame_run const& run)
{
    // An exception must not unwind into the program that loaded the module.
    try {
        if (run.replay_script) {
            // Replay's shot lines draw with the window's own painting on a software surface.
            return corelyn::replay::run_replay(*run.replay_script, run.data_dir, corelyn::app_rooms,
                                               corelyn::screenshots_from(corelyn::asset_directory()));
        }
        return corelyn::run_window(*run.data_dir, corelyn::app_rooms);
    } catch (std::exception const& error) {
        std::cerr << "corelyn: " << error.what() << '\n';
        return 1;
    }
}

// The declaration the loader relies on matches the definition.
static_assert(std::is_same_v<decltype(corelyn_run_frames), corelyn::frame_run_function>);
