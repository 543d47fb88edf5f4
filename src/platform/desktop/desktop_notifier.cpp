// Hands notifications to the desktop's notification service through libnotify.
#include "platform/desktop/desktop_notifier.h"

#include <libnotify/notify.h>

#include <memory>
#include <utility>

namespace corelyn {
namespace {

struct object_unref {
    void operator()(NotifyNotification* n) const { g_object_unref(n); }
};
struct error_free {
    void operator()(GError* e) const { g_error_free(e); }
};

}  // namespace

desktop_notifier::desktop_notifier(std::string app_name) : app_name_(std::move(app_name)) {}

desktop_notifier::~desktop_notifier()
{
    if (started_) {
        notify_uninit();
    }
}

bool desktop_notifier::show(notification const& note)
{
    if (!started_) {
        started_ = notify_init(app_name_.c_str()) != FALSE;
        if (!started_) {
            return false;
        }
    }
    std::unique_ptr<NotifyNotification, object_unref> const shown(
        notify_notification_new(note.title.c_str(), note.body.c_str(), nullptr));
    if (!shown) {
        return false;
    }
    GError* raw_error = nullptr;
    bool const taken = notify_notification_show(shown.get(), &raw_error) != FALSE;
    std::unique_ptr<GError, error_free> const error(raw_error);
    return taken;
}

}  // namespace corelyn
