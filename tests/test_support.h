// Test helpers: a platform that records what the core asked of it, and a scratch directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/platform.h"
#include "platform/desktop/temporary_directory.h"

namespace corelyn::testing {

// Stands in for the platform under test and writes down each request in public fields that a test
// reads afterwards. The platform double owns one social and one ad recorder and hands them out by
// reference, so what the app does through those services ends up in the same object. Answers such
// as the clock, seed, iOS flag and ad status come from fields a test can set beforehand. A
// separate class holds a scratch directory for the test's lifetime.
class recording_social final : public social_network {
public:
    void init() override { ++inits; }
    void dialog(std::string_view kind, post_map const& fields) override
    {
        dialogs.push_back({std::string(kind), fields});
    }

    struct shown {
        std::string kind;
        post_map fields;
    };
    int inits = 0;
    std::vector<shown> dialogs;
};

class recording_ads final : public ad_service {
public:
    void start(std::string_view first, std::string_view second) override
    {
        calls.push_back("start " + std::string(first) + " " + std::string(second));
    }
    void add_banner() override { calls.emplace_back("banner"); }
    void load_interstitial() override { calls.emplace_back("load"); }
    std::string interstitial_status() override
    {
        // Queries are counted here and not entered in calls, so polling leaves the recorded order
        // of actions unchanged.
        ++status_asks;
        return status;
    }
    void show_interstitial() override { calls.emplace_back("show"); }

    // Loading does not change this; a test must assign another status itself.
    std::string status = "NotReady";
    int status_asks = 0;
    std::vector<std::string> calls;
};

class recording_platform final : public platform {
public:
    // The seed of the app's choices; the default is the generator's own.
    explicit recording_platform(std::uint32_t first_seed = 5489) : seed(first_seed) {}

    void play(sound s) override
    {
        // Any sound other than the click counts as a rest ending.
        if (s == sound::snd_click) {
            ++clicks;
        } else {
            ++rest_overs;
        }
    }
    std::uint32_t random_seed() override { return seed; }
    date_time now() override { return clock; }
    void open_url(std::string_view address) override { urls.emplace_back(address); }
    void keep_screen_on() override { ++screen_on; }
    bool is_ios() override { return ios; }
    int open_integer_dialog(std::string_view prompt, int preset) override
    {
        dialogs.push_back({std::string(prompt), preset});
        // Taken after the push, so the first request is 1 and never 0.
        return static_cast<int>(dialogs.size());
    }
    void schedule(notification const& note) override { notifications.push_back(note); }
    social_network& social() override { return social_network_; }
    ad_service& ads() override { return ad_service_; }

    struct dialog {
        std::string prompt;
        int preset;
    };
    // Time stands still unless a test assigns it; the training day tests expect "23/12/2026" from
    // this value.
    date_time clock = make_date_time({2026, 12, 23}, 9, 30);
    std::uint32_t seed;
    bool ios = false;
    int clicks = 0;
    int rest_overs = 0;
    int screen_on = 0;
    std::vector<std::string> urls;
    std::vector<dialog> dialogs;  // request n is dialogs[n - 1]
    std::vector<notification> notifications;
    recording_social social_network_;
    recording_ads ad_service_;
};

// A fresh directory of the test's own, removed with its contents.
class scratch_dir {
public:
    scratch_dir() : dir_("corelyn-test-") {}
    // The reference must not outlive this object.
    std::filesystem::path const& path() const { return dir_.path(); }

private:
    temporary_directory dir_;
};

}  // namespace corelyn::testing
