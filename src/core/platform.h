// The device services that the core calls; an SDL, a replay and a test implementation stand behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace corelyn {

// The click of every press, and the chime at the end of a rest's countdown.
enum class sound { snd_click, snd_rest_over };

// A local notification, shown by the device at its fire time even if the app is not in front.
struct notification {
    date_time fire_at;
    std::string title;
    std::string body;
    std::string data;
    bool operator==(notification const&) const = default;
};

// One entry of the map handed to the social network's dialog; a vector of them keeps their order.
struct post_field {
    std::string key;
    std::string value;
    bool operator==(post_field const&) const = default;
};
using post_map = std::vector<post_field>;

// The social network's integration: initialise it, then open one of its dialogs with a map.
class social_network {
public:
    virtual ~social_network() = default;
    virtual void init() = 0;
    // Takes what it needs from fields before it returns; no answer is collected.
    virtual void dialog(std::string_view kind, post_map const& fields) = 0;
};

// The advertising service: the app starts it, adds a banner, loads one interstitial and polls it.
class ad_service {
public:
    virtual ~ad_service() = default;
    virtual void start(std::string_view first_unit, std::string_view second_unit) = 0;
    virtual void add_banner() = 0;
    virtual void load_interstitial() = 0;
    // "Ready" once the interstitial can be shown; any other text means not yet.
    virtual std::string interstitial_status() = 0;
    virtual void show_interstitial() = 0;
};

class platform {
public:
    platform() = default;
    platform(platform const&) = delete;
    platform& operator=(platform const&) = delete;
    virtual ~platform() = default;

    virtual void play(sound s) = 0;
    // The seed of every random choice the app makes, asked once when the app starts: fresh on a
    // device, fixed where runs are compared.
    virtual std::uint32_t random_seed() = 0;
    // The current local wall-clock time.
    virtual date_time now() = 0;
    // Opens the address in the system browser; whether a browser could show it is not reported.
    virtual void open_url(std::string_view address) = 0;
    // Switches the device's power saving off so the screen neither dims nor locks.
    virtual void keep_screen_on() = 0;
    virtual bool is_ios() = 0;
    // Opens the modal integer-input dialog and returns the request's identifier. The app goes on;
    // the answer arrives later as frame input carrying that identifier.
    virtual int open_integer_dialog(std::string_view prompt, int preset) = 0;
    // Whether the device could take it is not reported.
    virtual void schedule(notification const& note) = 0;
    virtual social_network& social() = 0;
    virtual ad_service& ads() = 0;
};

}  // namespace corelyn
