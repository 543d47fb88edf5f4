// Shows a notification on the desktop through its notification service.
#pragma once

#include <memory>
#include <string>

#include "core/platform.h"

namespace corelyn {

// Connects on first use. Without a notification service (no session bus, no daemon) showing does
// nothing, and like every failure of the app this is not reported.
class desktop_notifier {
public:
    explicit desktop_notifier(std::string app_name);
    desktop_notifier(desktop_notifier const&) = delete;
    desktop_notifier& operator=(desktop_notifier const&) = delete;
    ~desktop_notifier();

    // Whether the service took it.
    bool show(notification const& note);

private:
    struct library;

    std::string app_name_;
    std::unique_ptr<library> library_;
    bool load_failed_ = false;
    bool started_ = false;
};

}  // namespace corelyn
