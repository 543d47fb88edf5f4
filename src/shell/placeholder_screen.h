// The first screen of a room whose own screens are not built yet: it says so and leads home.
#pragma once

#include <optional>

#include "shell/controller.h"

namespace corelyn {

class placeholder_screen final : public controller {
public:
    // Stands in for the room's first screen, under that screen's kind and page number.
    explicit placeholder_screen(kind stands_for, std::optional<int> page = std::nullopt)
        : controller(stands_for), page_(page)
    {
    }

    std::optional<int> number() const override { return page_; }
    void on_press(shell& s, point p) override;
    void on_draw(canvas& c) const override;

private:
    std::optional<int> page_;
};

}  // namespace corelyn
