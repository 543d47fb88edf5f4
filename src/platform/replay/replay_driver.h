// Runs the app headless from a replay script, frame by frame as fast as it can.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

namespace corelyn::replay {

// Runs the script against the save store in data_dir, printing the trace to trace and a
// script error to errors. Returns the process exit code: 0 at the end of the script, 2 for a
// script that does not parse (nothing runs then), 1 when it stopped early because the trace could not
// be written or stop answered true, both asked between frames; the caller says why.
int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors, std::function<bool()> const& stop = {});

}  // namespace corelyn::replay
