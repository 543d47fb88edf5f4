// Tests for progress-code validation and the plan and stage lookups keyed by it.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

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

// What the stages and difficulties mean, checked on every row of the programme: the bar and its
// percentage show how far through the level a stage is (so the last stage reads 66 %), a later
// stage rests longer, and a harder difficulty asks more sit-ups than an easier one.
TEST(training_plan, every_row_is_as_its_stage_and_difficulty_say)
{
    std::set<image> bars;
    for (plan_entry const& entry : training_plan) {
        int const code = entry.code;
        int const stage = code_stage(code);
        SCOPED_TRACE(code);
        EXPECT_EQ(stage_percent_text(code), std::to_string(100 * (stage - 1) / 3) + " %");
        bars.insert(*stage_bar_image(code));
        if (stage < 3) {
            EXPECT_LT(rest_seconds(code),
                      rest_seconds(make_code(code_level(code), stage + 1, code_difficulty(code))));
            EXPECT_NE(stage_bar_image(code),
                      stage_bar_image(make_code(code_level(code), stage + 1, code_difficulty(code))));
        }
        if (code_difficulty(code) < 3) {
            plan_row const harder = *plan_for(code + 1);
            EXPECT_LT(entry.plan.set1 + entry.plan.set2 + entry.plan.set3,
                      harder.set1 + harder.set2 + harder.set3);
        }
    }
    EXPECT_EQ(bars.size(), 3U);
}

}  // namespace
}  // namespace corelyn
