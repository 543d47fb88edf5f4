// Test helpers: a platform that records what the core asked of it, and a scratch directory.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "store/date_time.h"

namespace corelyn::testing {

class recording_platform final : public platform {
public:
    void play(sound) override { ++clicks; }
    date_time now() override { return clock; }
    void open_url(std::string_view address) override { urls.emplace_back(address); }
    void keep_screen_on() override { ++screen_on; }
    bool is_ios() override { return ios; }

    date_time clock = make_date_time({2026, 12, 23}, 9, 30);
    bool ios = false;
    int clicks = 0;
    int screen_on = 0;
    std::vector<std::string> urls;
};

// A fresh directory under the system's temporary directory, removed with its contents.
class scratch_dir {
public:
    scratch_dir()
    {
        std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() / ("corelyn-test-" + std::to_string(entropy()));
        std::filesystem::create_directories(path_);
    }
    scratch_dir(scratch_dir const&) = delete;
    scratch_dir& operator=(scratch_dir const&) = delete;
    ~scratch_dir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path const& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace corelyn::testing
