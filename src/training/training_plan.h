// The sit-up programme: the three set counts and the level for every progress code.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>

#include "training/progress_code.h"

namespace corelyn {

// The level is stored beside the counts so that one lookup yields everything a day needs. Code
// 311, for example, gives sets of 14, 17 and 17 at level 3.
struct plan_row {
    int set1;
    int set2;
    int set3;
    int level;
};

// The code is here for the compile-time checks. plan_for finds a row by its position and hands out
// the plan without the code.
struct plan_entry {
    int code;
    plan_row plan;
};

// The counts were tuned by hand per level, stage and difficulty and follow no formula;
// each row carries its code so it can be checked against the programme line by line.
// clang-format off
inline constexpr std::array<plan_entry, code_count> training_plan{{
    {111, {  4,   3,   3, 1}},
    {112, {  7,   7,   7, 1}},
    {113, { 14,  17,  17, 1}},
    {121, {  6,   5,   5, 1}},
    {122, {  8,  11,  11, 1}},
    {123, { 14,  16,  16, 1}},
    {131, {  5,   7,   7, 1}},
    {132, { 13,  14,  14, 1}},
    {133, { 18,  20,  20, 1}},
    {211, {  5,   8,   8, 2}},
    {212, { 13,  17,  17, 2}},
    {213, { 20,  22,  22, 2}},
    {221, {  8,   9,   9, 2}},
    {222, { 15,  17,  17, 2}},
    {223, { 23,  25,  25, 2}},
    {231, {  9,  11,  11, 2}},
    {232, { 17,  21,  21, 2}},
    {233, { 25,  24,  24, 2}},
    {311, { 14,  17,  17, 3}},
    {312, { 19,  24,  24, 3}},
    {313, { 23,  26,  22, 3}},
    {321, { 16,  17,  17, 3}},
    {322, { 22,  26,  26, 3}},
    {323, { 30,  35,  35, 3}},
    {331, { 17,  19,  19, 3}},
    {332, { 25,  32,  32, 3}},
    {333, { 35,  40,  40, 3}},
    {411, { 17,  21,  21, 4}},
    {412, { 28,  32,  32, 4}},
    {413, { 33,  37,  37, 4}},
    {421, { 20,  25,  25, 4}},
    {422, { 31,  37,  37, 4}},
    {423, { 37,  45,  45, 4}},
    {431, { 23,  26,  26, 4}},
    {432, { 36,  43,  43, 4}},
    {433, { 46,  49,  49, 4}},
    {511, { 27,  30,  30, 5}},
    {512, { 41,  51,  51, 5}},
    {513, { 53,  69,  69, 5}},
    {521, { 33,  33,  33, 5}},
    {522, { 45,  45,  45, 5}},
    {523, { 60,  60,  60, 5}},
    {531, { 37,  37,  37, 5}},
    {532, { 52,  52,  52, 5}},
    {533, { 65,  65,  65, 5}},
    {611, { 37,  44,  45, 6}},
    {612, { 61,  72,  72, 6}},
    {613, { 72,  80,  80, 6}},
    {621, { 40,  47,  48, 6}},
    {622, { 64,  75,  75, 6}},
    {623, { 75,  83,  83, 6}},
    {631, { 43,  50,  50, 6}},
    {632, { 67,  78,  78, 6}},
    {633, { 78,  86,  86, 6}},
    {711, { 46,  53,  53, 7}},
    {712, { 70,  81,  81, 7}},
    {713, { 81,  89,  89, 7}},
    {721, { 50,  55,  55, 7}},
    {722, { 73,  84,  84, 7}},
    {723, { 84,  92,  92, 7}},
    {731, { 53,  58,  58, 7}},
    {732, { 76,  87,  87, 7}},
    {733, { 90,  92,  92, 7}},
    {811, { 55,  59,  59, 8}},
    {812, { 82,  88,  88, 8}},
    {813, { 92,  93,  93, 8}},
    {821, { 59,  62,  62, 8}},
    {822, { 85,  89,  89, 8}},
    {823, { 95,  95,  95, 8}},
    {831, { 63,  65,  65, 8}},
    {832, { 92,  93,  93, 8}},
    {833, {100, 100, 100, 8}},
}};
// clang-format on

namespace plan_checks {

// Difficulty turns fastest, then stage, then level, and the rows must follow that order: 133 is
// followed by 211. A row left out of the table would shift the later ones and leave a zero code at
// the end, which fails the comparison.
constexpr bool codes_are_the_valid_codes_in_order()
{
    int previous = 0;
    int next = 0;
    for (int level = 1; level <= 8; ++level) {
        for (int stage = 1; stage <= 3; ++stage) {
            for (int difficulty = 1; difficulty <= 3; ++difficulty) {
                plan_entry const& entry = training_plan[static_cast<std::size_t>(next++)];
                if (entry.code != make_code(level, stage, difficulty)) {
                    return false;
                }
                // previous starts at 0, below every code, so the first row passes. From then on
                // each code must be greater than the one before, which also rules out duplicates.
                if (entry.code <= previous || !is_valid_code(entry.code)) {
                    return false;
                }
                previous = entry.code;
            }
        }
    }
    // The loops take 8 x 3 x 3 = 72 steps, so this holds only if code_count is 72 too.
    return next == code_count;
}

// This check is what lets plan_for index the table without a search: the position worked out from
// a code must be the position of its row. Code 213 comes after the nine rows of level 1 and two of
// level 2, so its index must be 11.
constexpr bool every_row_round_trips_and_indexes_itself()
{
    for (std::size_t i = 0; i < training_plan.size(); ++i) {
        int const code = training_plan[i].code;
        // Taking the code apart and putting it together again shows that the digit functions and
        // make_code agree, as with 213 into 2, 1 and 3 and back.
        int const rebuilt = make_code(code_level(code), code_stage(code), code_difficulty(code));
        if (rebuilt != code || code_index(code) != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

// The level is typed by hand in each row, so a slip while copying rows between levels would
// otherwise go unnoticed. Row 513 has to say 5.
constexpr bool every_level_matches_its_code()
{
    for (plan_entry const& entry : training_plan) {
        if (entry.plan.level != code_level(entry.code)) {
            return false;
        }
    }
    return true;
}

constexpr bool every_count_is_in_range()
{
    for (plan_entry const& entry : training_plan) {
        for (int count : {entry.plan.set1, entry.plan.set2, entry.plan.set3}) {
            // Both ends are allowed and both occur: row 111 has sets of 3 and row 833 has sets of
            // 100.
            if (count < 3 || count > 100) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace plan_checks

// The array's size is code_count however many rows are written, so this pins the constant and not
// the number of rows. Missing rows are caught by the order check below.
static_assert(training_plan.size() == 72, "the programme has one row per valid code");
static_assert(plan_checks::codes_are_the_valid_codes_in_order(),
              "rows must list exactly the valid codes in ascending order");
static_assert(plan_checks::every_row_round_trips_and_indexes_itself(),
              "indexing by digits must land on the row that carries the code");
static_assert(plan_checks::every_level_matches_its_code(), "a row's level must be its code's hundreds digit");
static_assert(plan_checks::every_count_is_in_range(), "every set count lies in 3..100");

// Validation comes first, so indexing by digits never leaves the table.
constexpr std::optional<plan_row> plan_for(double value)
{
    auto const code = as_code(value);
    if (!code) {
        return std::nullopt;
    }
    // The caller gets a copy of the row. For 222 the index is 9 for the level, 3 for the stage and
    // 1 for the difficulty, 13 in all, which holds 15, 17, 17 at level 2.
    return training_plan[static_cast<std::size_t>(code_index(*code))].plan;
}

}  // namespace corelyn
