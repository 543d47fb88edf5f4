// Carries the platform's calls to the page and keeps what the page hands in for the next frame.
#include "platform/web/web_platform.h"

#include <array>
#include <string>

#include "platform/common/web_address.h"
#include "platform/common/web_share.h"
#include "shell/links.h"

namespace corelyn {

namespace {

// The first field with the key wins; a missing key reads as an empty string.
std::string field(post_map const& post, std::string_view key)
{
    for (post_field const& f : post) {
        if (f.key == key) {
            return f.value;
        }
    }
    return {};
}

}  // namespace

void page_share::dialog(std::string_view kind, post_map const& fields)
{
    if (kind != "feed") {
        return;
    }
    // The share page's address is worked out before the host is called, and without one nothing is
    // offered. A missing name or message still goes out, as an empty string.
    if (auto const page = feed_share_address(social_share_page, fields)) {
        host_.share({field(fields, "name"), field(fields, "message"), field(fields, "link"), *page});
    }
}

// The adverts open their pages through open_url, so their addresses pass the same http and https
// check. The callback holds this, so the platform must stay where it was built while ads_ lives.
web_platform::web_platform(web_host& host, house_ads::clock ads_clock)
    : host_(host),
      social_(host),
      ads_(std::string(address_of(link::full_version, host.on_ios())),
           [this](std::string_view address) { open_url(address); }, std::move(ads_clock))
{
}

void web_platform::play(sound s) { host_.play(s); }

std::uint32_t web_platform::random_seed() { return host_.random_seed(); }

date_time web_platform::now() { return host_.local_time(); }

void web_platform::open_url(std::string_view address)
{
    if (is_web_address(address)) {
        host_.open_page(address);
    }
}

void web_platform::keep_screen_on() { host_.keep_screen_on(); }

bool web_platform::is_ios() { return host_.on_ios(); }

int web_platform::open_integer_dialog(std::string_view prompt, int preset)
{
    int const request = ++last_request_;
    // Recorded before the host is called, so an answer that came back from inside open_dialog
    // would still find its request open.
    open_requests_.insert(request);
    host_.open_dialog(request, prompt, preset);
    return request;
}

void web_platform::schedule(notification const& note)
{
    host_.schedule(note);
    reminder_awaits_press_ = true;
}

void web_platform::ask_to_notify()
{
    reminder_awaits_press_ = false;
    host_.ask_to_notify();
}

// Presses outside the canvas or under a dialog change nothing, not even the focus. The others hide
// both rings first, and one that the adverts take never enters pending_.
void web_platform::press(point p)
{
    if (p.x < 0 || p.x >= canvas_width || p.y < 0 || p.y >= canvas_height || dialog_open()) {
        return;
    }
    // A pointer hides the ring until the next key.
    focus_.pointer_used();
    panel_focus_.pointer_used();
    if (ads_.press(p)) {
        return;
    }
    pending_.presses.push_back(p);
}

namespace {

struct key_meaning {
    std::string_view name;
    focus_key key;
};

constexpr std::array<key_meaning, 8> focus_keys{{
    {"Tab", focus_key::next},
    {"Shift+Tab", focus_key::previous},
    {"ArrowUp", focus_key::up},
    {"ArrowDown", focus_key::down},
    {"ArrowLeft", focus_key::left},
    {"ArrowRight", focus_key::right},
    {"Enter", focus_key::press},
    {" ", focus_key::press},
}};

// The interstitial's two buttons: the close button's disc in the middle of its box, and the action.
constexpr int close_radius = 30;
// A square of 60 by 60 around the middle of close_box: the ring follows this disc, while presses
// are still matched against the whole box.
constexpr rect close_disc = rect_at(close_box.centre().x - close_radius, close_box.centre().y - close_radius,
                                   2 * close_radius, 2 * close_radius);

std::optional<focus_key> focus_key_named(std::string_view name)
{
    for (key_meaning const& k : focus_keys) {
        if (k.name == name) {
            return k.key;
        }
    }
    return std::nullopt;
}

}  // namespace

// While the panel shows, its presses go straight to the adverts; otherwise they wait in pending_
// for the next frame. A key without a meaning here returns false, and so does Escape when no panel
// is up.
bool web_platform::key(std::string_view name)
{
    std::optional<focus_key> const moves = focus_key_named(name);
    if (ads_.look().panel) {
        if (name == "Escape") {
            ads_.press(close_box.centre());
        } else if (moves) {
            // One panel a run: the focus starts on its close button and stays its own.
            panel_focus_.show(1, {{close_box, close_disc, false}, {action_box, action_box, false}});
            if (auto const p = panel_focus_.key(*moves)) {
                ads_.press(*p);
            }
            // The two rings pass their visibility to each other, here and after a key on the
            // screen, so someone using the keyboard keeps a ring when the panel comes or goes.
            focus_.set_visible(true);
        }
        return name == "Escape" || moves.has_value();
    }
    if (!moves) {
        return false;
    }
    if (auto const p = focus_.key(*moves)) {
        pending_.presses.push_back(*p);
    }
    panel_focus_.set_visible(focus_.visible());
    return true;
}

std::optional<focus_look> web_platform::ring() const
{
    if (ads_.look().panel) {
        if (auto const focused = panel_focus_.ring()) {
            return focus_look{focused->outline, false, true};
        }
        return std::nullopt;
    }
    if (auto const focused = focus_.ring()) {
        // An outline equal to the whole band marks a button that is only words, so the page draws
        // the ring around the words instead.
        return focus_look{focused->outline, focused->outline == focused->band, false};
    }
    return std::nullopt;
}

void web_platform::answer(int request, bool confirmed, double number)
{
    // Erasing the request as it is answered lets each one give at most one answer, so a second
    // reply is dropped. A cancelled dialog passes on 0, whatever number came with it.
    if (open_requests_.erase(request) == 0) {
        return;
    }
    pending_.answers.push_back(dialog_answer{request, confirmed, confirmed ? number : 0.0});
}

frame_input web_platform::take_input()
{
    frame_input taken = std::move(pending_);
    // A moved-from value has no promised content, so it is reset; otherwise old presses could be
    // delivered twice.
    pending_ = frame_input{};
    return taken;
}

}  // namespace corelyn
