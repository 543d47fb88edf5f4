// The reset confirmation: erase the save file and start afresh, or start afresh keeping it.
#pragma once

#include "shell/screen.h"

namespace corelyn {

enum class reset_action { erase_and_restart, restart };

class reset_screen final : public screen<reset_action> {
public:
    reset_screen();

    void on_draw(canvas& c) const override;

private:
    void act(shell& s, reset_action const& action) override;
};

}  // namespace corelyn
