// Hands notifications to the desktop's notification service over D-Bus, asynchronously, on a main
// context of the notifier's own that poll and finish run.
#include "platform/desktop/desktop_notifier.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace corelyn {
namespace {

// GIO's functions, which the notifier reaches through this table: the library is loaded at the
// first notification, not with the app, so the window starts without it and the half a dozen
// libraries it brings, and a run that shows no notification never loads them at all.
#define CORELYN_GIO_FUNCTIONS(X)                \
    X(g_cancellable_cancel)                     \
    X(g_cancellable_new)                        \
    X(g_dbus_address_escape_value)              \
    X(g_dbus_connection_call)                   \
    X(g_dbus_connection_call_finish)            \
    X(g_dbus_connection_close_sync)             \
    X(g_dbus_connection_new_for_address)        \
    X(g_dbus_connection_new_for_address_finish) \
    X(g_dbus_connection_signal_subscribe)       \
    X(g_dbus_connection_signal_unsubscribe)     \
    X(g_error_free)                             \
    X(g_error_matches)                          \
    X(g_free)                                   \
    X(g_io_error_quark)                         \
    X(g_main_context_iteration)                 \
    X(g_main_context_new)                       \
    X(g_main_context_pop_thread_default)        \
    X(g_main_context_push_thread_default)       \
    X(g_main_context_unref)                     \
    X(g_object_unref)                           \
    X(g_signal_connect_data)                    \
    X(g_signal_handler_disconnect)              \
    X(g_source_attach)                          \
    X(g_source_destroy)                         \
    X(g_source_set_callback)                    \
    X(g_source_unref)                           \
    X(g_timeout_source_new)                     \
    X(g_variant_builder_add)                    \
    X(g_variant_builder_init)                   \
    X(g_variant_get)                            \
    X(g_variant_is_of_type)                     \
    X(g_variant_iter_free)                      \
    X(g_variant_iter_next)                      \
    X(g_variant_new)                            \
    X(g_variant_new_int64)                      \
    X(g_variant_new_string)                     \
    X(g_variant_unref)

struct gio_functions {
#define CORELYN_GIO_POINTER(name) decltype(&::name) name = nullptr;
    CORELYN_GIO_FUNCTIONS(CORELYN_GIO_POINTER)
#undef CORELYN_GIO_POINTER
};

// The table once the library is loaded and has every function, else nothing; looked for once a
// run. The library stays loaded: GLib's type system cannot be unloaded.
gio_functions const* load_gio()
{
    static gio_functions const* const loaded = []() -> gio_functions const* {
        void* const library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        static gio_functions functions;
        bool complete = true;
#define CORELYN_GIO_LOOKUP(name)                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    complete = complete && functions.name != nullptr;
        CORELYN_GIO_FUNCTIONS(CORELYN_GIO_LOOKUP)
#undef CORELYN_GIO_LOOKUP
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

// Only a session calls GIO, and a session exists only once the library is loaded.
gio_functions const& gio()
{
    gio_functions const* const loaded = load_gio();
    assert(loaded != nullptr && "GIO is called only once it is loaded");
    return *loaded;
}

// A type string as GLib's type: G_VARIANT_TYPE would check it through a function of the library.
GVariantType const* variant_type(char const* type_string)
{
    return reinterpret_cast<GVariantType const*>(type_string);
}

constexpr char const* service_name = "org.freedesktop.Notifications";
constexpr char const* service_path = "/org/freedesktop/Notifications";
constexpr char const* service_interface = "org.freedesktop.Notifications";

struct error_free {
    void operator()(GError* e) const { gio().g_error_free(e); }
};
using error_handle = std::unique_ptr<GError, error_free>;

struct variant_unref {
    void operator()(GVariant* v) const { gio().g_variant_unref(v); }
};
using variant_handle = std::unique_ptr<GVariant, variant_unref>;

struct string_free {
    void operator()(gchar* s) const { gio().g_free(s); }
};

// While alive, what is started here reports to context.
class using_context {
public:
    explicit using_context(GMainContext* context) : context_(context)
    {
        gio().g_main_context_push_thread_default(context_);
    }
    using_context(using_context const&) = delete;
    using_context& operator=(using_context const&) = delete;
    ~using_context() { gio().g_main_context_pop_thread_default(context_); }

private:
    GMainContext* context_;
};

// The session bus as its clients are told to find it. Unlike GLib's own lookup this never starts a
// bus of its own (which would outlive a timer's run).
std::optional<std::string> session_bus_address()
{
    if (char const* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given != nullptr && *given != '\0') {
        return given;
    }
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        std::string const socket = std::string(runtime) + "/bus";
        struct stat status {};
        if (::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            std::unique_ptr<gchar, string_free> const escaped(
                gio().g_dbus_address_escape_value(socket.c_str()));
            return "unix:path=" + std::string(escaped.get());
        }
    }
    return std::nullopt;
}

}  // namespace

std::string escaped_for_markup(std::string_view body)
{
    std::string escaped;
    escaped.reserve(body.size());
    for (char const c : body) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

// The connection to the service and the requests under way. Every request has a timeout, so the
// requests in flight always end.
struct desktop_notifier::session {
    enum class stage {
        no_bus,      // not connected
        connecting,  // connecting to the bus
        connected,   // on the bus; whether the service reads markup is not known
        asking,      // asking the service what it can do
        ready,       // the service answered
    };

    struct waiting {
        notification note;
        std::function<void(bool)> answer;
    };

    // What one Notify call needs when its answer comes.
    struct call {
        session* owner;
        std::function<void(bool)> answer;
    };

    options settings;
    GMainContext* context = gio().g_main_context_new();
    GDBusConnection* bus = nullptr;
    stage at = stage::no_bus;
    bool markup = false;
    std::vector<waiting> queue;
    int in_flight = 0;
    GCancellable* connect_cancel = nullptr;
    GSource* connect_deadline = nullptr;
    guint action_signal = 0;
    guint closed_signal = 0;
    gulong bus_closed_handler = 0;
    // The notifications on screen that offer the click.
    std::vector<guint32> clickable;

    explicit session(options given) : settings(std::move(given)) {}
    session(session const&) = delete;
    session& operator=(session const&) = delete;

    ~session()
    {
        finish();
        drop_bus();
        // Whatever the bus left to dispatch refers to nothing of ours any more.
        while (gio().g_main_context_iteration(context, FALSE)) {
        }
        gio().g_main_context_unref(context);
    }

    void finish()
    {
        while (in_flight > 0) {
            gio().g_main_context_iteration(context, TRUE);
        }
    }

    void drive()
    {
        switch (at) {
            case stage::no_bus: connect(); return;
            case stage::connected: ask(); return;
            case stage::ready: send_queue(); return;
            case stage::connecting:
            case stage::asking: return;
        }
    }

    void refuse_queue()
    {
        std::vector<waiting> refused = std::exchange(queue, {});
        for (waiting& w : refused) {
            w.answer(false);
        }
    }

    void connect()
    {
        std::optional<std::string> const address = session_bus_address();
        if (!address) {
            refuse_queue();
            return;
        }
        using_context const here(context);
        at = stage::connecting;
        ++in_flight;
        connect_cancel = gio().g_cancellable_new();
        gio().g_dbus_connection_new_for_address(
            address->c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, connect_cancel, on_connected, this);
        // A bus that accepts the connection and then says nothing must not hold the notes forever.
        connect_deadline = gio().g_timeout_source_new(answer_timeout_milliseconds);
        gio().g_source_set_callback(
            connect_deadline,
            [](gpointer cancel) -> gboolean {
                gio().g_cancellable_cancel(static_cast<GCancellable*>(cancel));
                return G_SOURCE_REMOVE;
            },
            connect_cancel, nullptr);
        gio().g_source_attach(connect_deadline, context);
    }

    static void on_connected(GObject*, GAsyncResult* result, gpointer data)
    {
        auto& self = *static_cast<session*>(data);
        --self.in_flight;
        gio().g_source_destroy(self.connect_deadline);
        gio().g_source_unref(std::exchange(self.connect_deadline, nullptr));
        gio().g_object_unref(std::exchange(self.connect_cancel, nullptr));
        GError* raw_error = nullptr;
        self.bus = gio().g_dbus_connection_new_for_address_finish(result, &raw_error);
        error_handle const error(raw_error);
        if (self.bus == nullptr) {
            self.at = stage::no_bus;
            self.refuse_queue();
            return;
        }
        self.at = stage::connected;
        self.bus_closed_handler = gio().g_signal_connect_data(self.bus, "closed", G_CALLBACK(on_bus_closed),
                                                              &self, nullptr, static_cast<GConnectFlags>(0));
        if (self.settings.on_click) {
            using_context const here(self.context);
            self.action_signal = gio().g_dbus_connection_signal_subscribe(
                self.bus, nullptr, service_interface, "ActionInvoked", service_path, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, on_action, &self, nullptr);
            self.closed_signal = gio().g_dbus_connection_signal_subscribe(
                self.bus, nullptr, service_interface, "NotificationClosed", service_path, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, on_notification_closed, &self, nullptr);
        }
        self.drive();
    }

    static void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer data)
    {
        auto& self = *static_cast<session*>(data);
        self.drop_bus();
        self.at = stage::no_bus;
    }

    void drop_bus()
    {
        if (bus == nullptr) {
            return;
        }
        if (action_signal != 0) {
            gio().g_dbus_connection_signal_unsubscribe(bus, std::exchange(action_signal, 0));
            gio().g_dbus_connection_signal_unsubscribe(bus, std::exchange(closed_signal, 0));
        }
        gio().g_signal_handler_disconnect(bus, std::exchange(bus_closed_handler, 0));
        gio().g_dbus_connection_close_sync(bus, nullptr, nullptr);
        gio().g_object_unref(std::exchange(bus, nullptr));
        clickable.clear();
    }

    // The service's capabilities decide how a body is written, so they come before the first note.
    void ask()
    {
        using_context const here(context);
        at = stage::asking;
        ++in_flight;
        gio().g_dbus_connection_call(bus, service_name, service_path, service_interface, "GetCapabilities",
                                     nullptr, variant_type("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                     answer_timeout_milliseconds, nullptr, on_capabilities, this);
    }

    static void on_capabilities(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto& self = *static_cast<session*>(data);
        --self.in_flight;
        GError* raw_error = nullptr;
        variant_handle const reply(gio().g_dbus_connection_call_finish(
            reinterpret_cast<GDBusConnection*>(source), result, &raw_error));
        error_handle const error(raw_error);
        if (self.bus == nullptr) {
            self.at = stage::no_bus;
            self.refuse_queue();
            return;
        }
        if (!reply) {
            // No service, or one that does not answer: the notes were never handed over, so they
            // may be shown later; the next note asks again.
            self.at = stage::connected;
            self.refuse_queue();
            return;
        }
        GVariantIter* capabilities = nullptr;
        gio().g_variant_get(reply.get(), "(as)", &capabilities);
        gchar const* capability = nullptr;
        self.markup = false;
        while (gio().g_variant_iter_next(capabilities, "&s", &capability)) {
            self.markup = self.markup || std::string_view(capability) == "body-markup";
        }
        gio().g_variant_iter_free(capabilities);
        self.at = stage::ready;
        self.send_queue();
    }

    void send_queue()
    {
        std::vector<waiting> sending = std::exchange(queue, {});
        for (waiting& w : sending) {
            send(w);
        }
    }

    void send(waiting& w)
    {
        GVariantBuilder actions;
        gio().g_variant_builder_init(&actions, variant_type("as"));
        if (settings.on_click) {
            // The default action is what a click on the notification itself does.
            gio().g_variant_builder_add(&actions, "s", "default");
            gio().g_variant_builder_add(&actions, "s", "Open");
        }
        GVariantBuilder hints;
        gio().g_variant_builder_init(&hints, variant_type("a{sv}"));
        std::string const entry(desktop_entry_name);
        gio().g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                                    gio().g_variant_new_string(entry.c_str()));
        gio().g_variant_builder_add(&hints, "{sv}", "sender-pid", gio().g_variant_new_int64(::getpid()));
        std::string const body = markup ? escaped_for_markup(w.note.body) : w.note.body;
        GVariant* const parameters =
            gio().g_variant_new("(susssasa{sv}i)", settings.app_name.c_str(), 0U, entry.c_str(),
                                w.note.title.c_str(), body.c_str(), &actions, &hints, -1);
        using_context const here(context);
        ++in_flight;
        auto pending = std::make_unique<call>(call{this, std::move(w.answer)});
        gio().g_dbus_connection_call(bus, service_name, service_path, service_interface, "Notify", parameters,
                                     variant_type("(u)"), G_DBUS_CALL_FLAGS_NONE, answer_timeout_milliseconds,
                                     nullptr, on_notified, pending.release());
    }

    static void on_notified(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<call> const pending(static_cast<call*>(data));
        session& self = *pending->owner;
        --self.in_flight;
        GError* raw_error = nullptr;
        variant_handle const reply(gio().g_dbus_connection_call_finish(
            reinterpret_cast<GDBusConnection*>(source), result, &raw_error));
        error_handle const error(raw_error);
        if (reply) {
            guint32 id = 0;
            gio().g_variant_get(reply.get(), "(u)", &id);
            if (self.settings.on_click) {
                self.clickable.push_back(id);
            }
            pending->answer(true);
            return;
        }
        // The bus delivered the note, so a service that is slow to answer has it all the same.
        pending->answer(gio().g_error_matches(error.get(), gio().g_io_error_quark(), G_IO_ERROR_TIMED_OUT) !=
                        FALSE);
    }

    static void on_action(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
                          GVariant* parameters, gpointer data)
    {
        auto& self = *static_cast<session*>(data);
        guint32 id = 0;
        gchar const* action = nullptr;
        if (!gio().g_variant_is_of_type(parameters, variant_type("(us)"))) {
            return;
        }
        gio().g_variant_get(parameters, "(u&s)", &id, &action);
        bool const ours = std::find(self.clickable.begin(), self.clickable.end(), id) != self.clickable.end();
        if (ours && std::string_view(action) == "default") {
            self.settings.on_click();
        }
    }

    static void on_notification_closed(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
                                       GVariant* parameters, gpointer data)
    {
        auto& self = *static_cast<session*>(data);
        guint32 id = 0;
        guint32 reason = 0;
        if (!gio().g_variant_is_of_type(parameters, variant_type("(uu)"))) {
            return;
        }
        gio().g_variant_get(parameters, "(uu)", &id, &reason);
        std::erase(self.clickable, id);
    }
};

desktop_notifier::desktop_notifier(options settings) : settings_(std::move(settings)) {}

desktop_notifier::~desktop_notifier() = default;

void desktop_notifier::show(notification const& note, std::function<void(bool taken)> answer)
{
    if (!session_) {
        // Without GIO there is no way to the service, as without a bus.
        if (load_gio() == nullptr) {
            answer(false);
            return;
        }
        session_ = std::make_unique<session>(std::move(settings_));
    }
    session_->queue.push_back({note, std::move(answer)});
    session_->drive();
}

void desktop_notifier::poll_session()
{
    // Nothing can arrive for a notifier with nothing under way and nothing to click.
    if (session_->in_flight == 0 && session_->clickable.empty()) {
        return;
    }
    while (gio().g_main_context_iteration(session_->context, FALSE)) {
    }
}

void desktop_notifier::finish()
{
    if (session_) {
        session_->finish();
    }
}

}  // namespace corelyn
