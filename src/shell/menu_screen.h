// The main menu: the home screen of rm_start, leading to the other rooms and the web links.
#pragma once

#include "shell/controller.h"
#include "shell/screen.h"

namespace corelyn {

class menu_screen final : public controller {
public:
    menu_screen() : controller(kind::menu_screen) {}

    void on_create(shell& s) override;
    void on_timer(shell& s, int timer) override;
    void on_press(shell& s, point p) override;
    void on_draw(canvas& c) const override;

    bool armed() const { return con.armed(); }

private:
    arming con{0};
};

}  // namespace corelyn
