// Finds the user's data directory as the XDG base directory rules give it.
#include "app/default_data_directory.h"

#include <cstdlib>

namespace corelyn {

std::optional<std::filesystem::path> default_data_directory(std::string& error)
{
    // A relative or empty XDG_DATA_HOME is to be ignored, as the rules say.
    char const* const data_home = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
        base = data_home;
    } else if (char const* const home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        error = "neither XDG_DATA_HOME nor HOME is set";
        return std::nullopt;
    }
    return base / "corelyn" / "dud-azevazo";
}

}  // namespace corelyn
