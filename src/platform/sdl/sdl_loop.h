// The window app's frame loop: the SDL platform and the core, frame by frame at 30 fps.
#pragma once

#include <filesystem>
#include <functional>

#include "core/frame_input.h"
#include "shell/room.h"

namespace corelyn {

class sdl_platform;
class shell;

// The window's assets: where CORELYN_ASSET_DIR in the environment points (to try other assets
// while developing), else the assets/ that the build lays out beside the executable, else the
// share/corelyn that an install puts beside its bin directory, so an installed tree can move
// whole. Nothing else: a copy never falls back on the tree it was built in.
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
