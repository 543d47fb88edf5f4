// The device services that the core calls; an SDL, a replay and a test implementation stand behind it.
#pragma once

#include <string_view>

#include "store/date_time.h"

namespace corelyn {

enum class sound { snd_click };

class platform {
public:
    platform() = default;
    platform(platform const&) = delete;
    platform& operator=(platform const&) = delete;
    virtual ~platform() = default;

    virtual void play(sound s) = 0;
    // The current local wall-clock time.
    virtual date_time now() = 0;
    // Opens the address in the system browser; whether a browser could show it is not reported.
    virtual void open_url(std::string_view address) = 0;
    // Switches the device's power saving off so the screen neither dims nor locks.
    virtual void keep_screen_on() = 0;
    virtual bool is_ios() = 0;
};

}  // namespace corelyn
