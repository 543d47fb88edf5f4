// What the command-line program hands the window module: a run that draws frames, in a window or
// as a replay, and the one function the module exports for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corelyn {

// The window, or a replay of the script in replay_script, on the store in data_dir (a replay
// without one keeps a temporary store).
struct frame_run {
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::string> replay_script;
};

// The module's entry, named for dlsym. Returns the process exit code; it lets no exception out.
inline constexpr char frame_run_entry[] = "corelyn_run_frames";
using frame_run_function = int(frame_run const&);

// The module's file name, beside the executable in the build tree and in the installed library
// directory.
inline constexpr char window_module_name[] = "corelyn-window.so";

// Loads the window module and runs the frames there: only the runs that open a window or replay a
// script pay for loading the window's libraries, and --version or a store command loads none.
int run_frames(frame_run const& run);

}  // namespace corelyn
