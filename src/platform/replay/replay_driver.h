// Runs the app headless from a replay script, frame by frame as fast as it can.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "platform/replay/replay_platform.h"

namespace corelyn::replay {

// What a window would show over the screen's own drawing.
struct overlays_showing {
    std::optional<open_dialog> dialog;
};

// Writes a PNG of a frame as the window shows it; returns what went wrong, or nothing.
using screenshot_writer = std::function<std::optional<std::string>(
    std::filesystem::path const& file, draw_list const& drawing, overlays_showing const& overlays)>;

// Runs the script against the save store in data_dir, printing the trace to trace and a
// script error to errors. Returns the process exit code: 0 at the end of the script, 2 for a
// script that does not parse (nothing runs then), 1 when it stopped early because the trace could not
// be written or stop answered true, both asked between frames (the caller says why), and 1 for a
// screenshot that cannot be written. Without a screenshot writer, shot lines write nothing.
int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors, std::function<bool()> const& stop = {},
               screenshot_writer const& shoot = {});

}  // namespace corelyn::replay
