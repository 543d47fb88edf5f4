// Runs the app headless from a replay script, frame by frame as fast as it can.
#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

namespace corelyn::replay {

// Runs the script against the save store in data_dir, printing the trace to trace and a
// script error to errors. Returns the process exit code: 0 at the end of the script, 2 for a
// script that does not parse (nothing runs then).
int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors);

}  // namespace corelyn::replay
