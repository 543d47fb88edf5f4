// Creates the data directory and tries a write in it, so a bad --data-dir fails at start.
#include "store/data_directory.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace corelyn {

std::optional<std::string> prepare_data_directory(std::filesystem::path const& directory)
{
    if (directory.empty()) {
        return "the directory name is empty";
    }
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        return "cannot create it: " + ec.message();
    }
    if (!std::filesystem::is_directory(directory, ec)) {
        return "it is not a directory";
    }
    std::string pattern = (directory / ".write-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int const fd = ::mkstemp(name.data());
    if (fd < 0) {
        return std::string("cannot write in it: ") + std::strerror(errno);
    }
    bool const wrote = ::write(fd, "x", 1) == 1;
    int const saved = errno;
    ::close(fd);
    ::unlink(name.data());
    if (!wrote) {
        return std::string("cannot write in it: ") + std::strerror(saved);
    }
    return std::nullopt;
}

}  // namespace corelyn
