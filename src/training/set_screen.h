// The set screen: asks for the repetitions of the set under way until the user taps done.
#pragma once

#include "core/number_text.h"
#include "shell/screen.h"

namespace corelyn {

enum class set_action { done, tutorial };

class set_screen final : public screen<set_action> {
public:
    set_screen();

    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void act(shell& s, set_action const& action) override;
    void complete_set(shell& s);
    void rest_after(shell& s, double finished, double next_count);

    // Set once a press has handled set 1 or 2, so the same press cannot go on to the next set.
    bool checked_ = false;
    number_text_memo display_text_;  // the count as drawn, made again only when it changes
};

}  // namespace corelyn
