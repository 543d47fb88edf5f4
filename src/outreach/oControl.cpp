// Starts the advertising service with the platform's units and polls the interstitial every frame.
#include "outreach/oControl.h"

#include "core/platform.h"
#include "shell/links.h"
#include "shell/shell.h"

namespace corelyn {

void oControl::on_create(shell& s)
{
    ad_units const units = s.device().is_ios() ? ios_ad_units : other_ad_units;
    ad_service& ads = s.device().ads();
    ads.start(units.first, units.second);
    ads.add_banner();
    ads.load_interstitial();
    s.g().inter = 0;
}

// Once shown, the status is no longer asked for: there is no second interstitial.
void oControl::on_step(shell& s)
{
    if (s.g().inter == 0 && s.device().ads().interstitial_status() == "Ready") {
        s.device().ads().show_interstitial();
        s.g().inter = 1;
    }
}

}  // namespace corelyn
