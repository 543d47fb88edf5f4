// The rest between two sets: counts down the seconds, then the next set screen shows.
#pragma once

#include "core/number_text.h"
#include "shell/screen.h"

namespace corelyn {

enum class rest_action { go_on };

// A value that is not a progress code has no rest length of its own; it rests as long as the
// first stage does.
inline constexpr int rest_seconds_without_a_code = 60;

class rest_screen final : public screen<rest_action> {
public:
    rest_screen();

    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void timer_ran_out(shell& s, int timer) override;
    void act(shell& s, rest_action const& action) override;

    int timer_ = 0;  // whole seconds of rest left
    number_text_memo seconds_text_;  // timer_ as drawn, made again only when it changes
};

}  // namespace corelyn
