// Finds the user's data directory as the XDG base directory rules give it.
#include "app/default_data_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace corelyn {

namespace {

// An empty or relative path would put the files wherever the app happens to be started.
bool is_absolute(char const* path) { return path != nullptr && path[0] == '/'; }

std::optional<std::string> home_of_password_entry()
{
    long const suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : std::size_t{16384});
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> data_directory_from(char const* xdg_data_home, char const* home,
                                                         std::function<std::optional<std::string>()> const& password_home)
{
    std::filesystem::path base;
    if (is_absolute(xdg_data_home)) {
        base = xdg_data_home;
    } else if (is_absolute(home)) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else if (std::optional<std::string> const entry = password_home(); entry && is_absolute(entry->c_str())) {
        base = std::filesystem::path(*entry) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return base / "corelyn" / "dud-azevazo";
}

std::optional<std::filesystem::path> default_data_directory()
{
    return data_directory_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), home_of_password_entry);
}

}  // namespace corelyn
