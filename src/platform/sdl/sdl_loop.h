// The window app's frame loop: the SDL platform and the core, frame by frame at 30 fps.
#pragma once

#include <filesystem>
#include <functional>

#include "core/frame_input.h"
#include "shell/room.h"

namespace corelyn {

class sdl_platform;
class shell;

// The assets the build laid out beside the executable, else those of the build tree.
std::filesystem::path asset_directory();

// One frame: gather input, run the core, show what it drew, sleep to the beat. Returns false
// once the user has asked to quit.
bool run_frame(sdl_platform& device, shell& app, frame_input& input);

// Opens the window and runs the app, its rooms opening with what rooms gives, until the user closes
// it. prepare, if given, runs once the platform exists and before the first frame (to add overlays
// or frame hooks). Returns the process exit code.
int run_window(std::filesystem::path const& data_dir, room_table const& rooms,
               std::function<void(sdl_platform&)> const& prepare = {});

}  // namespace corelyn
