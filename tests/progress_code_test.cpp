// Tests for progress-code validation and the plan and stage lookups keyed by it.
#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include "training/progress_code.h"
#include "training/training_plan.h"

namespace corelyn {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Every lookup goes through the same validation, so all of them must agree on what is a code.
TEST(progress_code, every_lookup_agrees_on_what_is_a_code)
{
    struct value_case {
        double value;
        bool valid;
    };
    const value_case cases[] = {
        {0, false},     {110, false},         {114, false},  {134, false}, {141, false}, {911, false},
        {111.5, false}, {110.9999999, false}, {-111, false}, {nan, false}, {inf, false}, {-inf, false},
        {1e300, false}, {833, true},          {111, true},   {522, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(is_valid_code(c.value), c.valid);
        EXPECT_EQ(plan_for(c.value).has_value(), c.valid);
        EXPECT_EQ(rest_seconds(c.value).has_value(), c.valid);
        EXPECT_EQ(stage_bar_image(c.value).has_value(), c.valid);
        EXPECT_EQ(stage_percent_text(c.value).has_value(), c.valid);
    }
}

// The lookups must stay usable at compile time. Constant evaluation also rejects undefined
// behaviour, so these fail to build if a huge value ever reaches the conversion to int.
static_assert(is_valid_code(111), "the stored default code is a code");
static_assert(!is_valid_code(nan) && !is_valid_code(-inf));
static_assert(!is_valid_code(1e300) && !is_valid_code(-1e300) && !is_valid_code(3e9));
static_assert(plan_for(833)->set1 == 100);
static_assert(stage_percent_text(233) == "66 %");

// Rows users know by heart, chosen because they break the usual "last two sets equal" pattern
// or sit at the ends of the programme.
TEST(training_plan, irregular_and_boundary_rows)
{
    struct row_case {
        int code;
        int set1, set2, set3, level;
    };
    const row_case cases[] = {
        {111, 4, 3, 3, 1},    {833, 100, 100, 100, 8}, {313, 23, 26, 22, 3}, {611, 37, 44, 45, 6},
        {621, 40, 47, 48, 6}, {233, 25, 24, 24, 2},    {522, 45, 45, 45, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto row = plan_for(c.code);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->set1, c.set1);
        EXPECT_EQ(row->set2, c.set2);
        EXPECT_EQ(row->set3, c.set3);
        EXPECT_EQ(row->level, c.level);
    }
}

TEST(training_plan, stage_lookups_at_the_ends_and_middle)
{
    EXPECT_EQ(stage_bar_image(111), image::spr_progress_bar_1);
    EXPECT_EQ(stage_percent_text(111), "0 %");
    EXPECT_EQ(rest_seconds(111), 60);
    EXPECT_EQ(rest_seconds(522), 90);
    EXPECT_EQ(stage_bar_image(833), image::spr_progress_bar_3);
    EXPECT_EQ(stage_percent_text(833), "66 %");
    EXPECT_EQ(rest_seconds(833), 120);
}

// Walks all 72 codes built from their digits, so a misplaced row or a gap shows up as a
// level or stage that disagrees with the code it was looked up by.
TEST(training_plan, every_code_looks_up_rows_consistent_with_its_digits)
{
    constexpr image bars[] = {image::spr_progress_bar_1, image::spr_progress_bar_2,
                              image::spr_progress_bar_3};
    constexpr std::string_view percents[] = {"0 %", "33 %", "66 %"};
    constexpr int rests[] = {60, 90, 120};
    int seen = 0;
    for (int level = 1; level <= 8; ++level) {
        for (int stage = 1; stage <= 3; ++stage) {
            for (int difficulty = 1; difficulty <= 3; ++difficulty) {
                const int code = make_code(level, stage, difficulty);
                SCOPED_TRACE(code);
                ASSERT_TRUE(is_valid_code(code));
                EXPECT_EQ(code_level(code), level);
                EXPECT_EQ(code_stage(code), stage);
                EXPECT_EQ(code_difficulty(code), difficulty);
                const auto row = plan_for(code);
                ASSERT_TRUE(row.has_value());
                EXPECT_EQ(row->level, code_level(code));
                EXPECT_EQ(stage_bar_image(code), bars[stage - 1]);
                EXPECT_EQ(stage_percent_text(code), percents[stage - 1]);
                EXPECT_EQ(rest_seconds(code), rests[stage - 1]);
                ++seen;
            }
        }
    }
    EXPECT_EQ(seen, 72);
}

}  // namespace
}  // namespace corelyn
