// The main menu: the home screen of rm_start, leading to the other rooms and the web links.
#pragma once

#include <variant>

#include "shell/links.h"
#include "shell/room.h"
#include "shell/screen.h"

namespace corelyn {

// A band of the menu either changes the room or opens a web page.
using menu_action = std::variant<room, link>;

class menu_screen final : public screen<menu_action> {
public:
    menu_screen();

    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void act(shell& s, menu_action const& action) override;
};

}  // namespace corelyn
