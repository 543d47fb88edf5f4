// Hands notifications to the desktop's notification service through libnotify, which is loaded
// at the first notification: most runs show none, and the library brings a dozen others with it.
#include "platform/desktop/desktop_notifier.h"

#include <dlfcn.h>
#include <libnotify/notify.h>

#include <memory>
#include <utility>

namespace corelyn {

// The few functions of libnotify and GLib that showing a notification needs.
struct desktop_notifier::library {
    struct closer {
        void operator()(void* handle) const { dlclose(handle); }
    };
    std::unique_ptr<void, closer> handle;
    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_notification_new) make = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) free_error = nullptr;

    // The library, or nothing where it is not installed or lacks a function.
    static std::unique_ptr<library> load()
    {
        auto made = std::make_unique<library>();
        made->handle.reset(dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL));
        if (!made->handle) {
            return nullptr;
        }
        bool const found = made->find(made->init, "notify_init") && made->find(made->uninit, "notify_uninit") &&
                           made->find(made->make, "notify_notification_new") &&
                           made->find(made->show, "notify_notification_show") &&
                           made->find(made->unref, "g_object_unref") && made->find(made->free_error, "g_error_free");
        return found ? std::move(made) : nullptr;
    }

    template <typename Function>
    bool find(Function& f, char const* name) const
    {
        // dlsym answers an untyped address; POSIX guarantees it converts to the function's type.
        f = reinterpret_cast<Function>(dlsym(handle.get(), name));
        return f != nullptr;
    }
};

desktop_notifier::desktop_notifier(std::string app_name) : app_name_(std::move(app_name)) {}

desktop_notifier::~desktop_notifier()
{
    if (started_) {
        library_->uninit();
    }
}

bool desktop_notifier::show(notification const& note)
{
    if (!started_) {
        if (!library_ && !load_failed_) {
            library_ = library::load();
            load_failed_ = !library_;
        }
        if (!library_) {
            return false;
        }
        started_ = library_->init(app_name_.c_str()) != FALSE;
        if (!started_) {
            return false;
        }
    }
    library const& api = *library_;
    auto const unref = [&api](NotifyNotification* n) { api.unref(n); };
    std::unique_ptr<NotifyNotification, decltype(unref)> const shown(
        api.make(note.title.c_str(), note.body.c_str(), nullptr), unref);
    if (!shown) {
        return false;
    }
    GError* raw_error = nullptr;
    bool const taken = api.show(shown.get(), &raw_error) != FALSE;
    if (raw_error != nullptr) {
        api.free_error(raw_error);
    }
    return taken;
}

}  // namespace corelyn
