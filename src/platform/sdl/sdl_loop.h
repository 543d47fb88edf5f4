// The window app's frame loop: the SDL platform and the core, frame by frame at 30 fps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corelyn {

// The app's own directory under the user's data directory, or nothing with error set.
std::optional<std::filesystem::path> default_data_directory(std::string& error);

// Opens the window and runs the app until the user closes it. Returns the process exit code.
int run_window(std::filesystem::path const& data_dir);

}  // namespace corelyn
