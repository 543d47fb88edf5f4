// Creates a directory with mkdtemp, so its name is unique and nobody else can have made it first.
#include "platform/desktop/temporary_directory.h"

#include <stdlib.h>

#include <string>
#include <system_error>
#include <vector>

namespace corelyn {

temporary_directory::temporary_directory(std::string_view prefix)
{
    std::error_code ec;
    std::filesystem::path const base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return;
    }
    std::string const pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

temporary_directory::~temporary_directory()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace corelyn
