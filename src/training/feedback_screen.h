// The end of a training day: counts the day, schedules the reminder and asks how taxing it was.
#pragma once

#include <string>

#include "shell/screen.h"
#include "training/progression.h"

namespace corelyn {

class feedback_screen final : public screen<feedback_choice> {
public:
    feedback_screen();

    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    bool takes(point p) const override { return p.y > 600; }
    void act(shell& s, feedback_choice const& choice) override;

    std::string date_;  // the date text the day was stored under
};

}  // namespace corelyn
