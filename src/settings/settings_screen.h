// The settings of rm_setting: difficulty and level chosen by hand, and the way to the reset.
#pragma once

#include "shell/screen.h"

namespace corelyn {

enum class settings_choice { main_menu, difficulty, level, reset };

// A band's choice and, for a difficulty or a level, the digit it sets.
struct settings_action {
    settings_choice what;
    int value = 0;
};

class settings_screen final : public screen<settings_action> {
public:
    settings_screen();

    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void act(shell& s, settings_action const& action) override;
};

}  // namespace corelyn
