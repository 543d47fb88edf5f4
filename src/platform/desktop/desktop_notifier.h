// Shows notifications on the desktop through its notification service on the session bus, without
// ever making the caller wait for the service.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace corelyn {

inline constexpr std::string_view notifier_app_name = "Corelyn Dud Azevazo";
// The installed icon's name and the launcher entry's, by which the desktop ties a notification to
// the app (and lets its user mute the app's notifications).
inline constexpr std::string_view desktop_entry_name = "corelyn";

// body as a notification service that reads markup in bodies shows it as written.
std::string escaped_for_markup(std::string_view body);

// Connects on first use, and loads the library that speaks to the bus only then. Without that
// library, a session bus or a notification service nothing is shown, and like every failure of the
// app this is not reported to the user.
class desktop_notifier {
public:
    struct options {
        std::string app_name;
        // Runs, from poll, when the user clicks a notification this notifier showed. Without it the
        // notifications offer no click.
        std::function<void()> on_click;
    };

    // The longest the service may take over any one request: a service that hangs costs this and
    // no more, and only to finish.
    static constexpr int answer_timeout_milliseconds = 3000;

    explicit desktop_notifier(options settings);
    desktop_notifier(desktop_notifier const&) = delete;
    desktop_notifier& operator=(desktop_notifier const&) = delete;
    // Waits for the answers still owed, as finish does.
    ~desktop_notifier();

    // Hands note to the service and returns at once; answer runs later, from poll or finish, with
    // whether the service took it. A service that received the note but did not answer in time
    // counts as having taken it, since it may well show it: showing it again later would repeat it.
    void show(notification const& note, std::function<void(bool taken)> answer);
    // Runs what has arrived from the service since (answers, clicks); never waits. Before the
    // first note it does nothing at all.
    void poll()
    {
        if (session_) {
            poll_session();
        }
    }
    // Waits until every note shown so far has its answer.
    void finish();

private:
    struct session;
    void poll_session();

    options settings_;  // until the first note starts the session, which takes them
    std::unique_ptr<session> session_;
};

}  // namespace corelyn
