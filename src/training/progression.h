// The step after a training day: the user's verdict moves the progress code and picks the result shown.
#pragma once

#include <initializer_list>
#include <optional>

#include "training/progress_code.h"

namespace corelyn {

enum class feedback_choice { too_hard, just_right, too_easy };

// What the day achieved, and so which result screen follows it.
enum class day_result { day_done, level_done, program_done, count };

struct progression_step {
    int code;
    day_result shows;
};

inline constexpr int last_level = 8;
inline constexpr int last_stage = 3;

// Too hard goes one stage back (stage 1 stays), just right stays, too easy goes one stage on and
// from the last stage to the first of the next level; past the last stage of the last level there
// is nowhere to go, so the code stays and the whole programme counts as done. The difficulty is the
// user's own choice and never moves here. A value that is not a code has no next step.
constexpr std::optional<progression_step> next_step(double progress, feedback_choice choice)
{
    auto const code = as_code(progress);
    if (!code) {
        return std::nullopt;
    }
    int const level = code_level(*code);
    int const stage = code_stage(*code);
    int const difficulty = code_difficulty(*code);
    switch (choice) {
        case feedback_choice::too_hard:
            return progression_step{make_code(level, stage > 1 ? stage - 1 : stage, difficulty),
                                    day_result::day_done};
        case feedback_choice::just_right: return progression_step{*code, day_result::day_done};
        case feedback_choice::too_easy:
            if (stage < last_stage) {
                return progression_step{make_code(level, stage + 1, difficulty), day_result::day_done};
            }
            if (level < last_level) {
                return progression_step{make_code(level + 1, 1, difficulty), day_result::level_done};
            }
            return progression_step{*code, day_result::program_done};
    }
    return std::nullopt;
}

namespace progression_checks {

// Every step from every code lands on a code, so the feedback can never store a value that the
// other screens would have to reject.
constexpr bool every_step_lands_on_a_code()
{
    for (int code = 111; code <= 833; ++code) {
        if (!is_valid_code(code)) {
            continue;
        }
        for (auto const choice :
             {feedback_choice::too_hard, feedback_choice::just_right, feedback_choice::too_easy}) {
            auto const step = next_step(code, choice);
            if (!step || !is_valid_code(step->code)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace progression_checks

static_assert(progression_checks::every_step_lands_on_a_code(), "the rule must map every code to a code");

}  // namespace corelyn
