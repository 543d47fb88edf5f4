// Runs due frames on the page and shows the last one when it changed.
#include "platform/web/web_app.h"

#include <cassert>

namespace corelyn {

namespace {

// The page keeps the one file where the store asks for it; the directory is only a name.
constexpr char const* store_directory = "/";

}  // namespace

web_app::web_app(web_host& host, room_table const& rooms, std::shared_ptr<file_system> files,
                 house_ads::clock ads_clock)
    : host_(host),
      device_(host, std::move(ads_clock)),
      store_(store_directory, std::move(files), [this] { return device_.now(); }),
      app_(device_, store_, rooms)
{
}

void web_app::advance(int frames)
{
    assert(frames >= 0 && "a count of frames is never negative");
    if (frames == 0) {
        return;
    }
    for (int i = 1; i < frames; ++i) {
        app_.run_frame({});
    }
    // A reminder scheduled in this very frame waits for a later press.
    bool const reminder_waits = device_.reminder_awaits_press();
    app_.run_frame(device_.take_input());
    for (focus_target const& button : app_.pressed()) {
        host_.show_pressed(focus_look{button.outline, button.outline == button.band, false});
    }
    if (reminder_waits && !app_.pressed().empty()) {
        device_.ask_to_notify();
    }
    device_.show_buttons(app_.buttons());
    show();
}

void web_app::press(point p)
{
    device_.press(p);
    show();
}

bool web_app::key(std::string_view name)
{
    bool const taken = device_.key(name);
    show();
    return taken;
}

void web_app::answer(int request, bool confirmed, double number) { device_.answer(request, confirmed, number); }

void web_app::show()
{
    if (app_.frame() == 0) {
        return;
    }
    house_ads_look const adverts = device_.adverts();
    std::optional<focus_look> const ring = device_.ring();
    if (shown_ && *shown_ == app_.drawing() && shown_adverts_ == adverts && shown_ring_ == ring) {
        return;
    }
    shown_ = app_.drawing();
    shown_adverts_ = adverts;
    shown_ring_ = ring;
    host_.paint(*shown_, adverts, ring);
}

}  // namespace corelyn
