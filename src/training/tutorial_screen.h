// An exercise tutorial: its name and a few illustrated pages, paged with continue, left with done.
#pragma once

#include <optional>

#include "shell/screen.h"

namespace corelyn {

enum class tutorial_action { turn_page, done };

class tutorial_screen final : public screen<tutorial_action> {
public:
    // Tutorial 1, 2 or 3: the exercise of that set.
    explicit tutorial_screen(int tutorial);

    std::optional<int> number() const override { return tutorial_; }
    void on_draw(canvas& c) const override;

private:
    void act(shell& s, tutorial_action const& action) override;

    int tutorial_;
    int page_ = 1;
};

}  // namespace corelyn
