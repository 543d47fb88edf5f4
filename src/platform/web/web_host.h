// What the page does for the app: the few things only the browser can do, behind one interface so
// the web platform's rules run and are tested without a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/drawing.h"
#include "core/geometry.h"
#include "core/platform.h"
#include "platform/common/house_ads.h"

namespace corelyn {

// The keyboard's focus ring as the page shows it: around the focused button's outline, or, for a
// button that is only words, around the words drawn in its band; on the screen or on the panel.
struct focus_look {
    rect outline;
    bool words = false;
    bool on_panel = false;
    bool operator==(focus_look const&) const = default;
};

// A post for the phone's share sheet, and the social network's share page for a browser without one.
struct shared_post {
    std::string title;
    std::string text;
    std::string link;
    std::string share_page;
    bool operator==(shared_post const&) const = default;
};

class web_host {
public:
    web_host() = default;
    web_host(web_host const&) = delete;
    web_host& operator=(web_host const&) = delete;
    virtual ~web_host() = default;

    // Shows a frame: the screen's draw list with the house adverts over it, and the focus ring.
    virtual void paint(draw_list const& drawing, house_ads_look adverts, std::optional<focus_look> ring) = 0;
    virtual void play(sound s) = 0;
    // Fresh on every start of the page.
    virtual std::uint32_t random_seed() = 0;
    // The local wall-clock time.
    virtual date_time local_time() = 0;
    // Opens an http or https address in a new tab that cannot reach back into the app's page.
    virtual void open_page(std::string_view address) = 0;
    // From now on the screen stays on while the page is shown, where the browser can keep it on.
    virtual void keep_screen_on() = 0;
    // Offers the post through the phone's share sheet, or opens the share page in a new tab.
    virtual void share(shared_post const& post) = 0;
    // Whether the browser runs on an iPhone, iPad or iPod.
    virtual bool on_ios() = 0;
    // Shows the integer dialog for a request; its answer comes back through web_platform::answer.
    virtual void open_dialog(int request, std::string_view prompt, int preset) = 0;
    // Keeps the reminder in the browser's storage until it falls due; it then shows as a notification
    // where the user allows them, else as a message on the page.
    virtual void schedule(notification const& note) = 0;
    // Asks the user to allow notifications, during a press (the user's gesture browsers ask for).
    virtual void ask_to_notify() = 0;
    // A button took a press: its face as the canvas shows it now shows pressed for a moment.
    virtual void show_pressed(focus_look const& face) = 0;
};

}  // namespace corelyn
