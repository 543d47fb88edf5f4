// A fresh private directory under the system's temporary directory, removed with its contents.
#pragma once

#include <filesystem>
#include <string_view>

namespace corelyn {

class temporary_directory {
public:
    // Creates "<tmp>/<prefix>XXXXXX" with mode 0700; path() is empty if that failed.
    explicit temporary_directory(std::string_view prefix);
    temporary_directory(temporary_directory const&) = delete;
    temporary_directory& operator=(temporary_directory const&) = delete;
    ~temporary_directory();

    std::filesystem::path const& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace corelyn
