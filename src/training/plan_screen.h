// The training overview: loads the progress, asks the fitness test on first use and shows today's sets.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <variant>

#include "core/number_text.h"
#include "shell/room.h"
#include "shell/screen.h"

namespace corelyn {

inline constexpr std::string_view fitness_test_prompt =
    "To determine how fit you are , please tell us how many sit ups you can do nonstop:";
inline constexpr int fitness_test_preset = 10;

// The start band begins the workout; the other goes back to a room.
struct start_workout {};
using plan_action = std::variant<start_workout, room>;

class plan_screen final : public screen<plan_action> {
public:
    plan_screen();

    void on_step(shell& s) override;
    void on_dialog(shell& s, dialog_answer const& answer) override;
    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void act(shell& s, plan_action const& action) override;

    // The fitness test's request, once it is asked; answers to any other request are not ours.
    std::optional<int> msg_;
    // The level and the three sets as drawn, made again only when they change.
    number_text_memo level_text_;
    std::array<number_text_memo, 3> set_texts_;
};

}  // namespace corelyn
