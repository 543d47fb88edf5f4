// Creates the data directory, checks that the app may write in it, and clears what killed runs left.
#include "store/data_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "store/file_replace.h"
#include "store/save_store.h"

namespace corelyn {

namespace {

// Earlier builds probed the directory with ".write-test-XXXXXX" files and replaced the save file
// through the fixed name "savedata.ini.tmp"; a run killed at the wrong moment left them behind.
bool is_left_by_earlier_builds(std::string_view name)
{
    constexpr std::string_view probe = ".write-test-";
    return (name.starts_with(probe) && name.size() == probe.size() + 6) ||
           name == std::string(store_file_name) + ".tmp";
}

void remove_leftovers_of_earlier_builds(std::filesystem::path const& directory)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::filesystem::path const& path = it->path();
        struct stat status {};
        if (is_left_by_earlier_builds(path.filename().native()) && ::lstat(path.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlink(path.c_str());
        }
    }
}

}  // namespace

std::optional<std::string> prepare_data_directory(std::filesystem::path const& directory,
                                                  std::span<std::string_view const> kept_files,
                                                  directory_use use)
{
    if (directory.empty()) {
        return "the directory name is empty";
    }
    std::error_code ec;
    if (use == directory_use::read) {
        if (std::filesystem::exists(directory, ec) && !std::filesystem::is_directory(directory, ec)) {
            return "it is not a directory";
        }
        return std::nullopt;
    }
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        return "cannot create it: " + ec.message();
    }
    if (!std::filesystem::is_directory(directory, ec)) {
        return "it is not a directory";
    }
    // Asking rather than writing a probe file: a probe leaves a file behind when the launch is killed,
    // and fails on a full disk, where the app can still start, read and write again once there is room.
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return std::string("cannot write in it: ") + std::strerror(errno);
    }
    // Otherwise every write would fail for a name too long, and the run would lose them all.
    for (std::string_view const name : kept_files) {
        if ((directory / "").native().size() + longest_temporary_name(name) >= PATH_MAX) {
            return "its name is too long for the files kept in it";
        }
    }
    posix_file_system files;
    for (std::string_view const name : kept_files) {
        remove_stale_temporaries(files, directory / name);
    }
    remove_leftovers_of_earlier_builds(directory);
    return std::nullopt;
}

}  // namespace corelyn
