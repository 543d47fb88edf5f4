// The fitness test's bounds and the step after a day, checked over every code by its properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "training/fitness_test.h"
#include "training/progression.h"

namespace corelyn {
namespace {

TEST(fitness_test, maps_every_answer_to_a_starting_code)
{
    struct answer_case {
        double answer;
        int code;
    };
    constexpr double huge = std::numeric_limits<double>::max();
    answer_case const cases[] = {
        {-huge, 111},
        {-1, 111},
        {0, 111},
        {10, 111},
        {10.5, 112},
        {11, 112},
        {20, 112},
        {20.5, 113},
        {21, 113},
        {4e9, 113},
        {huge, 113},
        {std::numeric_limits<double>::infinity(), 113},
        {std::numeric_limits<double>::quiet_NaN(), 111},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(fitness_test_code(c.answer), c.code);
    }
}

std::vector<int> all_codes()
{
    std::vector<int> codes;
    for (int code = 0; code <= 999; ++code) {
        if (is_valid_code(code)) {
            codes.push_back(code);
        }
    }
    return codes;
}

constexpr feedback_choice choices[] = {feedback_choice::too_hard, feedback_choice::just_right,
                                       feedback_choice::too_easy};

TEST(progression, keeps_the_difficulty_and_moves_at_most_one_stage_for_every_code)
{
    std::vector<int> const codes = all_codes();
    ASSERT_EQ(codes.size(), 72U);
    for (int const code : codes) {
        for (feedback_choice const choice : choices) {
            SCOPED_TRACE(testing::Message() << code << " choice " << static_cast<int>(choice));
            auto const step = next_step(code, choice);
            ASSERT_TRUE(step.has_value());
            ASSERT_TRUE(is_valid_code(step->code));
            EXPECT_EQ(code_difficulty(step->code), code_difficulty(code));
            // Position within the whole programme, one stage apart at most.
            int const from = code_level(code) * 3 + code_stage(code);
            int const to = code_level(step->code) * 3 + code_stage(step->code);
            int const expected_move = choice == feedback_choice::too_hard     ? -1
                                      : choice == feedback_choice::just_right ? 0
                                                                              : 1;
            // Too hard never leaves the level; too easy stops at the very last stage.
            int const level_start = code_level(code) * 3 + 1;
            int const programme_end = 8 * 3 + 3;
            EXPECT_EQ(to, std::max(level_start, std::min(programme_end, from + expected_move)));
        }
    }
}

// A level result exactly when stage 3 of levels 1 to 7 is too easy, the programme result exactly
// on 83K, and an ordinary day for everything else.
TEST(progression, names_a_result_exactly_where_a_level_or_the_programme_ends)
{
    for (int const code : all_codes()) {
        for (feedback_choice const choice : choices) {
            SCOPED_TRACE(testing::Message() << code << " choice " << static_cast<int>(choice));
            bool const too_easy = choice == feedback_choice::too_easy;
            bool const last_stage_of_level = code_stage(code) == 3;
            day_result expected = day_result::day_done;
            if (too_easy && last_stage_of_level) {
                expected = code_level(code) == 8 ? day_result::program_done : day_result::level_done;
            }
            EXPECT_EQ(next_step(code, choice)->shows, expected);
        }
    }
}

// Too easy every day walks each difficulty through its 24 codes in ascending order (23 steps up
// from the first), with one level result per level change, and then stays on the last code.
TEST(progression, too_easy_every_day_walks_the_whole_programme)
{
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        SCOPED_TRACE(difficulty);
        int code = make_code(1, 1, difficulty);
        int level_results = 0;
        for (int day = 0; day < 23; ++day) {
            auto const step = next_step(code, feedback_choice::too_easy);
            level_results += step->shows == day_result::level_done ? 1 : 0;
            EXPECT_GT(step->code, code);
            code = step->code;
        }
        EXPECT_EQ(level_results, 7);
        EXPECT_EQ(code, make_code(8, 3, difficulty));
        auto const beyond = next_step(code, feedback_choice::too_easy);
        EXPECT_EQ(beyond->code, code);
        EXPECT_EQ(beyond->shows, day_result::program_done);
    }
}

TEST(progression, a_value_that_is_not_a_code_has_no_step)
{
    for (double const value :
         {0.0, 110.0, 114.0, 134.0, 141.0, 911.0, 111.5, -111.0, std::numeric_limits<double>::quiet_NaN()}) {
        for (feedback_choice const choice : choices) {
            EXPECT_FALSE(next_step(value, choice).has_value()) << value;
        }
    }
}

}  // namespace
}  // namespace corelyn
