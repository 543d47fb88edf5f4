// The house adverts' states: the interstitial loads, becomes ready after a while, shows once and
// closes; presses on the panel and the banner are the adverts' own.
#include "platform/common/house_ads.h"

namespace corelyn {

house_ads::house_ads(std::string full_version_address, page_opener open, clock now,
                     std::chrono::milliseconds ready_after)
    : full_version_address_(std::move(full_version_address)),
      open_(std::move(open)),
      now_(std::move(now)),
      ready_after_(ready_after)
{
}

void house_ads::start(std::string_view, std::string_view) { started_ = true; }

void house_ads::add_banner()
{
    if (started_) {
        banner_ = true;
    }
}

// A new load after the panel closed is allowed, as the real service allows it; the app makes none.
void house_ads::load_interstitial()
{
    if (started_ && (interstitial_ == phase::not_loaded || interstitial_ == phase::closed)) {
        interstitial_ = phase::loading;
        loaded_at_ = now_();
    }
}

void house_ads::catch_up()
{
    if (interstitial_ == phase::loading && now_() - loaded_at_ >= ready_after_) {
        interstitial_ = phase::ready;
    }
}

std::string house_ads::interstitial_status()
{
    catch_up();
    return interstitial_ == phase::ready ? "Ready" : "NotReady";
}

void house_ads::show_interstitial()
{
    catch_up();
    if (interstitial_ == phase::ready) {
        interstitial_ = phase::showing;
    }
}

bool house_ads::press(point p)
{
    if (interstitial_ == phase::showing) {
        if (close_box.holds(p)) {
            interstitial_ = phase::closed;
        } else if (action_box.holds(p)) {
            interstitial_ = phase::closed;
            open_(full_version_address_);
        }
        return true;
    }
    if (banner_ && banner_box.holds(p)) {
        open_(full_version_address_);
        return true;
    }
    return false;
}

}  // namespace corelyn
