// Where the app keeps its files when no --data-dir is given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corelyn {

// The app's own directory under the user's data directory ($XDG_DATA_HOME where it is an absolute
// path, else ~/.local/share): ".../corelyn/dud-azevazo". Nothing, with error set, where there is no
// home to put it in. It is not created here; preparing the data directory does that.
std::optional<std::filesystem::path> default_data_directory(std::string& error);

}  // namespace corelyn
