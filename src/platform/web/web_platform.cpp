// Carries the platform's calls to the page and keeps what the page hands in for the next frame.
#include "platform/web/web_platform.h"

#include <string>

#include "platform/common/web_address.h"
#include "shell/links.h"

namespace corelyn {

web_platform::web_platform(web_host& host, house_ads::clock ads_clock)
    : host_(host),
      social_(std::string(social_share_page), [this](std::string_view address) { open_url(address); }),
      ads_(std::string(address_of(link::full_version, host.on_ios())),
           [this](std::string_view address) { open_url(address); }, std::move(ads_clock))
{
}

void web_platform::play(sound s)
{
    switch (s) {
        case sound::snd_click: host_.click(); return;
    }
}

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
    open_requests_.insert(request);
    host_.open_dialog(request, prompt, preset);
    return request;
}

void web_platform::schedule(notification const& note) { host_.schedule(note); }

void web_platform::press(point p)
{
    if (p.x < 0 || p.x >= canvas_width || p.y < 0 || p.y >= canvas_height || dialog_open()) {
        return;
    }
    if (ads_.press(p)) {
        return;
    }
    pending_.presses.push_back(p);
}

bool web_platform::key(std::string_view name)
{
    if (name == "Escape" && ads_.look().panel) {
        ads_.press(close_box.centre());
        return true;
    }
    return false;
}

void web_platform::answer(int request, bool confirmed, double number)
{
    if (open_requests_.erase(request) == 0) {
        return;
    }
    pending_.answers.push_back(dialog_answer{request, confirmed, confirmed ? number : 0.0});
}

frame_input web_platform::take_input()
{
    frame_input taken = std::move(pending_);
    pending_ = frame_input{};
    return taken;
}

}  // namespace corelyn
