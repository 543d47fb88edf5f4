// Where the app keeps its files when no --data-dir is given.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corelyn {

// The app's own directory under the user's data directory, by the XDG base directory rules:
// "$XDG_DATA_HOME/corelyn/dud-azevazo" where XDG_DATA_HOME is an absolute path, else under
// "$HOME/.local/share" where HOME is one, else under the home directory of the user's password
// entry (which password_home gives, asked only then). Nothing where none of them is absolute.
std::optional<std::filesystem::path> data_directory_from(char const* xdg_data_home, char const* home,
                                                         std::function<std::optional<std::string>()> const& password_home);

// The same for this process's environment and user. It is not created here; preparing the data
// directory does that.
std::optional<std::filesystem::path> default_data_directory();

}  // namespace corelyn
