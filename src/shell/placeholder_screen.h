// The first screen of a room whose own screens are not built yet: it says so and leads home.
#pragma once

#include <optional>

#include "shell/room.h"
#include "shell/screen.h"

namespace corelyn {

class placeholder_screen final : public screen<room> {
public:
    // Stands in for the room's first screen, under that screen's kind and page number.
    explicit placeholder_screen(kind stands_for, std::optional<int> page = std::nullopt);

    std::optional<int> number() const override { return page_; }
    void on_draw(canvas& c) const override;

private:
    void act(shell& s, room const& target) override { s.go_to_room(target); }

    std::optional<int> page_;
};

}  // namespace corelyn
