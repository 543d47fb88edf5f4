// The advert controller: starts the adverts once and shows the one interstitial when it is ready.
#pragma once

#include "shell/controller.h"

namespace corelyn {

// Lives beside every screen from launch to restart; draws nothing and takes no presses.
class oControl final : public controller {
public:
    oControl() : controller(kind::oControl) {}

    bool outlives_rooms() const override { return true; }
    void on_create(shell& s) override;
    void on_step(shell& s) override;
};

}  // namespace corelyn
