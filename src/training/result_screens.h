// The three result screens after the feedback: an ordinary day, a finished level, the whole programme.
#pragma once

#include <string_view>

#include "core/number_text.h"
#include "shell/screen.h"

namespace corelyn {

enum class result_action { full_version, share, go_on };

// What the three share: arming, the full version link, the share request and the way on to the
// history. Each draws its header, its text and then its buttons in table order.
class result_screen : public screen<result_action> {
protected:
    result_screen(kind k, screen_rows<result_action> table) : screen(k, table) {}

    void draw_result(canvas& c, std::string_view text) const;

private:
    void act(shell& s, result_action const& action) final;
};

class day_done_screen final : public result_screen {
public:
    day_done_screen();
    void on_draw(canvas& c) const override;
};

class level_done_screen final : public result_screen {
public:
    level_done_screen();
    void on_draw(canvas& c) const override;

private:
    number_text_memo text_;  // the message for the level, made again only when the level changes
};

class program_done_screen final : public result_screen {
public:
    program_done_screen();
    void on_draw(canvas& c) const override;
};

}  // namespace corelyn
