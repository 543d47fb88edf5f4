// The platform on a web page: the device services through the page, the house adverts and the web
// share page as on the desktop, and the presses, keys and dialog answers the page hands in between
// frames, kept for the next frame.
#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "core/focus.h"
#include "core/frame_input.h"
#include "core/platform.h"
#include "platform/common/house_ads.h"
#include "platform/web/web_host.h"

namespace corelyn {

// The feed post on a page: the post's title, message and link for the phone's share sheet, with the
// share page the desktop opens for a browser that has none. A post without a link is not shared.
class page_share final : public social_network {
public:
    explicit page_share(web_host& host) : host_(host) {}
    void init() override {}
    void dialog(std::string_view kind, post_map const& fields) override;

private:
    web_host& host_;
};

class web_platform final : public platform {
public:
    // The house adverts time their interstitial's arrival on ads_clock.
    explicit web_platform(web_host& host, house_ads::clock ads_clock = std::chrono::steady_clock::now);

    void play(sound s) override;
    std::uint32_t random_seed() override;
    date_time now() override;
    // Only http and https addresses are opened.
    void open_url(std::string_view address) override;
    void keep_screen_on() override;
    bool is_ios() override;
    int open_integer_dialog(std::string_view prompt, int preset) override;
    void schedule(notification const& note) override;
    social_network& social() override { return social_; }
    ad_service& ads() override { return ads_; }

    // A press that began at p on the canvas. The adverts take theirs at once (a page opens while
    // the press is still a user's gesture); the rest reach the screen in the next frame. While a
    // dialog is open the page takes no presses, as the window's modal panel takes them all.
    void press(point p);
    // A key went down, named as the browser names it ("Tab", "Shift+Tab", "ArrowUp", "Enter", " ",
    // "Escape"); returns whether the app took it. As in the window, Tab and the arrows move the
    // focus over the screen's buttons and Enter or Space presses the focused one, in the next
    // frame; while the interstitial shows they move over its two buttons, and Escape closes it.
    bool key(std::string_view name);
    // The buttons of the screen the last frame showed, for the keyboard's focus.
    void show_buttons(screen_buttons const& on_screen) { focus_.show(on_screen); }
    // The focus ring as it shows now, if it shows.
    std::optional<focus_look> ring() const;
    // Whether a reminder was scheduled and no button has been pressed since: the next press that
    // a button takes answers the question the day ended with, and asks to show reminders.
    bool reminder_awaits_press() const { return reminder_awaits_press_; }
    void ask_to_notify();
    // The user answered the dialog of a request; an answer to a request that is not open is dropped.
    void answer(int request, bool confirmed, double number);

    // What reaches the core in the next frame: everything handed in since the last call.
    frame_input take_input();
    house_ads_look adverts() const { return ads_.look(); }
    bool dialog_open() const { return !open_requests_.empty(); }

private:
    web_host& host_;
    page_share social_;
    house_ads ads_;
    focus_ring focus_;
    focus_ring panel_focus_;
    std::set<int> open_requests_;
    int last_request_ = 0;
    frame_input pending_;
    bool reminder_awaits_press_ = false;
};

}  // namespace corelyn
