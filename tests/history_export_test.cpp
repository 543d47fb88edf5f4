// Tests for the history exports: the reconstructed levels, the CSV table and the chart's marks.
#include "backup/history_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "training/level_inference.h"
#include "training/progress_code.h"
#include "training/progression.h"
#include "training/training_plan.h"

namespace corelyn {
namespace {

// The code must be one that plan_for knows, since the result is dereferenced unchecked. The three
// sets are added into a double because that is how the inference receives a day's sum.
double sum_of(int code)
{
    auto const plan = plan_for(code);
    return plan->set1 + plan->set2 + plan->set3;
}

// One history given by its true codes. The test body derives both the input sums and the expected
// levels from them, so a case cannot contradict itself.
struct level_case {
    std::string name;
    std::vector<int> codes;          // what was trained, day by day
    // Empty when no code is stored, which leaves an ambiguous last day to be settled by the days
    // before it.
    std::optional<double> progress;  // the stored code after the last day
    // Positions in codes counted from 0, so {3} loses the fourth day. Such a day still has an
    // expected level.
    std::vector<int> missing = {};   // days whose sum the file lost
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// level_case. Failures then print the case's name instead of its raw bytes.
void PrintTo(level_case const& c, std::ostream* os) { *os << c.name; }

class history_levels : public ::testing::TestWithParam<level_case> {};

// The histories are chosen where a day's sum alone names the wrong level: 21 is both 112 and
// 211, 48 both 113 and 311, 59 both 232 and 411.
TEST_P(history_levels, are_those_the_days_were_trained_at)
{
    level_case const& c = GetParam();
    std::vector<std::optional<double>> sums;
    std::vector<int> expected;
    for (std::size_t day = 0; day < c.codes.size(); ++day) {
        bool const lost =
            std::find(c.missing.begin(), c.missing.end(), static_cast<int>(day)) != c.missing.end();
        sums.push_back(lost ? std::nullopt : std::optional<double>(sum_of(c.codes[day])));
        // The level is the hundreds digit: 211 / 100 is 2. It is recorded for lost days too,
        // because the inference must fill them in.
        expected.push_back(c.codes[day] / 100);
    }
    EXPECT_EQ(infer_levels(sums, c.progress), expected);
}

// The names become parts of test names, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    histories, history_levels,
    ::testing::Values(level_case{"none", {}, 111},
                      level_case{"first_day_of_level_2_looks_like_level_1", {111, 121, 131, 211, 212}, 212},
                      level_case{"stays_at_112_though_211_sums_the_same", {112, 112, 122, 112}, 112},
                      level_case{"last_day_ambiguous_settled_by_progress", {111, 121, 131, 211}, 221},
                      level_case{
                          "last_day_ambiguous_without_progress_keeps_its_level", {112, 112}, std::nullopt},
                      level_case{"hard_climb_to_level_3", {113, 123, 133, 213, 223, 233, 313, 323}, 323},
                      level_case{"settings_jump_to_level_3", {111, 111, 311, 321}, 321},
                      level_case{"level_4_not_232_after_331", {321, 331, 411, 421}, 421},
                      level_case{"programme_end_repeats", {823, 833, 833, 833}, 833},
                      level_case{"a_lost_day_is_bridged", {111, 121, 131, 211, 221}, 221, {3}}),
    [](auto const& named) { return named.param.name; });

// The rule written out plainly, every code against every code on every day, lower codes first on a
// tie: what the inference must agree with on any history, however it gets there.
std::vector<int> levels_by_every_step(std::vector<std::optional<double>> const& sums, std::optional<double> progress)
{
    // Marks a code that a day cannot have had. It is far above any real total, at most 1001 a step
    // over some sixty steps, yet small enough that adding a step cannot overflow.
    constexpr std::int64_t never = std::int64_t{1} << 50;
    std::size_t const n = training_plan.size();
    // The price of going from one code to the next: 0 for a step some feedback leads to within a
    // level, 1 if that step changes level, 1000 for a jump within a level and 1001 for a jump to
    // another. A jump thus outweighs all the level changes a history of this length can hold, so
    // jumps are minimised first.
    auto const step = [](int from, int to) {
        bool follows = false;
        for (feedback_choice const choice :
             {feedback_choice::too_hard, feedback_choice::just_right, feedback_choice::too_easy}) {
            follows = follows || next_step(from, choice)->code == to;
        }
        return (follows ? 0 : 1000) + (code_level(from) == code_level(to) ? 0 : 1);
    };
    // For each day and code, the previous day's code on the cheapest path there. The first day's
    // row stays zero and carries no meaning.
    std::vector<std::vector<std::size_t>> came_from(sums.size(), std::vector<std::size_t>(n));
    std::vector<std::int64_t> cost(n, 0);
    for (std::size_t t = 0; t < sums.size(); ++t) {
        // A sum that no plan entry has, such as a hand-edited one, counts as lost, and every code
        // stays possible that day. Without this, all codes would be ruled out and the path would
        // break.
        bool const known = sums[t] && std::any_of(training_plan.begin(), training_plan.end(), [&](plan_entry const& e) {
                               return *sums[t] == sum_of(e.code);
                           });
        std::vector<std::int64_t> next(n, never);
        for (std::size_t to = 0; to < n; ++to) {
            int const code = training_plan[to].code;
            // A known sum leaves only the codes that share it: 21 keeps 112 and 211, and the rest
            // stay at never.
            if (known && *sums[t] != sum_of(code)) {
                continue;
            }
            if (t == 0) {
                // Starting anywhere but the first stage of level 1 costs as much as a jump, so a
                // first day of 21 read as 211 costs 1000.
                next[to] = code_level(code) == 1 && code_stage(code) == 1 ? 0 : 1000;
                continue;
            }
            for (std::size_t from = 0; from < n; ++from) {
                // The strict comparison keeps the earlier plan entry on a tie. The inference has
                // to break ties the same way, or the two disagree on equally cheap paths.
                if (cost[from] < never && cost[from] + step(training_plan[from].code, code) < next[to]) {
                    next[to] = cost[from] + step(training_plan[from].code, code);
                    came_from[t][to] = from;
                }
            }
        }
        // Replaced only once the whole day is done, because every code of the day reads the
        // previous day's costs.
        cost = next;
    }
    std::vector<int> levels(sums.size());
    std::size_t best = 0;
    // The stored code acts as one more step after the last day. With 221 stored, ending on 112
    // costs at least 1 for the change of level, which ending on 211 does not. An absent or invalid
    // code adds nothing, and an empty history skips the search.
    for (std::size_t code = 0; code < n && !sums.empty(); ++code) {
        auto const total = [&](std::size_t c) {
            return cost[c] + (progress && is_valid_code(*progress) && cost[c] < never
                                  ? step(training_plan[c].code, static_cast<int>(*progress))
                                  : 0);
        };
        if (total(code) < total(best)) {
            best = code;
        }
    }
    // The links only point backwards, so the path is read from the last day to the first. Testing
    // before decrementing lets the unsigned index reach 0 and stop.
    for (std::size_t t = sums.size(); t-- > 0;) {
        levels[t] = code_level(training_plan[best].code);
        best = came_from[t][best];
    }
    return levels;
}

// Random histories: trained by the rule, with settings jumps, lost days and hand-edited sums.
TEST(history_levels_on_any_history, agree_with_every_step_tried)
{
    // A fixed seed, with plain remainders instead of library distributions, gives the same
    // histories on every platform, so a reported history number can be replayed.
    std::mt19937 random(20261225);
    for (int history = 0; history < 300; ++history) {
        std::vector<std::optional<double>> sums;
        int code = 111;
        // From 0 to 59 days, so empty histories are tried as well.
        int const days = static_cast<int>(random() % 60);
        for (int day = 0; day < days; ++day) {
            switch (random() % 10) {
                case 0: sums.emplace_back(std::nullopt); break;
                // Any whole number from 0 to 399, which may match no plan entry or the wrong one.
                case 1: sums.emplace_back(static_cast<double>(random() % 400)); break;
                default: sums.emplace_back(sum_of(code));
            }
            auto const choice = static_cast<feedback_choice>(random() % 3);
            // The code moves on even when the day's sum was lost or altered. After the loop it is
            // the code for the day to come, which is what the stored progress means.
            code = random() % 12 == 0 ? training_plan[random() % training_plan.size()].code : next_step(code, choice)->code;
        }
        // A quarter of the histories store no progress, and a fifth of the others store 999 in
        // place of the true code.
        std::optional<double> const progress =
            random() % 4 == 0 ? std::nullopt : std::optional<double>(random() % 5 == 0 ? 999 : code);
        ASSERT_EQ(infer_levels(sums, progress), levels_by_every_step(sums, progress)) << "history " << history;
    }
}

TEST(history_rows, list_every_counted_day_and_hand_added_ones)
{
    backup::contents values;
    // Three counted days are 0, 1 and 2. Day 1 has no entry and must still get a row, while day 5
    // lies past the count and is kept because it has one.
    values.day = 3;
    values.days = {{0, "5/3/2026", 10}, {2, "None", std::nullopt}, {5, std::nullopt, 16}};
    std::vector<history::row> const rows = history::rows(values);
    std::vector<double> days;
    for (history::row const& r : rows) {
        days.push_back(r.day);
    }
    EXPECT_EQ(days, (std::vector<double>{0, 1, 2, 5}));
    EXPECT_EQ(rows[1], (history::row{1, std::nullopt, std::nullopt, 1}));
}

TEST(history_csv, is_a_table_a_spreadsheet_reads_safely)
{
    std::vector<history::row> const rows{
        {0, "5/3/2026", 10, 1},      // the app's own date, day and month without leading zeros
        {1, "31/12/2026", 21.5, 1},  //
        {2, "None", 16, 1},          // the store's "nothing" reads as no date
        {3, std::nullopt, std::nullopt, 1},
        {4, "30/2/2026", 19, 1},       // no such day: kept as written
        {5, "=1+2", 30, 1},            // would run as a formula
        {6, "Tue, 5 \"May\"", 30, 1},  // a separator and quotes
        {7, "05/03/2026", 30, 1},      // not as the app writes it: kept as written
    };
    // Days are numbered from 1 here, though rows count from 0. Only a date in the app's own form
    // that exists is rewritten, day first: 5/3/2026 becomes 2026-03-05. The apostrophe makes a
    // spreadsheet take =1+2 as text.
    EXPECT_EQ(history::to_csv(rows),
              "day,date,sit-ups\r\n"
              "1,2026-03-05,10\r\n"
              "2,2026-12-31,21.5\r\n"
              "3,,16\r\n"
              "4,,\r\n"
              "5,30/2/2026,19\r\n"
              "6,'=1+2,30\r\n"
              "7,\"Tue, 5 \"\"May\"\"\",30\r\n"
              "8,05/03/2026,30\r\n");
}

std::size_t count(std::string const& text, std::string const& part)
{
    std::size_t found = 0;
    // Moving on by one character also counts overlapping matches.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

TEST(history_chart, marks_each_level_begun_and_escapes_dates)
{
    std::vector<history::row> rows;
    for (int day = 0; day < 6; ++day) {
        // Sums run from 20 to 25, with level 2 beginning on the fourth day. The fifth row
        // therefore has 24 sit-ups and is labelled Day 5.
        rows.push_back({static_cast<double>(day), "5/3/2026", 20.0 + day, day < 3 ? 1 : 2});
    }
    rows[4].date = "<b>&</b>";
    // A day without a sum gets no bar, which leaves five of the six.
    rows[5].situps.reset();
    std::string const svg = history::to_svg(rows);
    EXPECT_EQ(count(svg, "<rect x="), 5u) << "a bar for each day with sit-ups";
    EXPECT_EQ(count(svg, "stroke-dasharray"), 2u);
    EXPECT_EQ(count(svg, ">Level 1<"), 1u);
    EXPECT_EQ(count(svg, ">Level 2<"), 1u);
    EXPECT_NE(svg.find("Day 5, &lt;b&gt;&amp;&lt;/b&gt;: 24 sit-ups, level 2"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
}

// Dates reach the chart as the save file holds them; what XML cannot hold must not reach the SVG,
// or readers refuse the whole picture.
TEST(history_chart, a_date_holds_nothing_that_xml_forbids)
{
    std::string const fffd = "\xEF\xBF\xBD";
    struct date_case {
        char const* name;
        std::string date;
        std::string shown;
    };
    // A well-formed noncharacter becomes one U+FFFD for its whole sequence, but malformed input
    // gives one for each byte: the three bytes of U+FFFE yield one, the three of a surrogate yield
    // three. Control characters become spaces, with the two-byte U+0085 giving a single one.
    for (date_case const& c : std::vector<date_case>{
             {"noncharacter U+FFFE", "5/3\xEF\xBF\xBE", "5/3" + fffd},
             {"noncharacter U+FFFF", "\xEF\xBF\xBF", fffd},
             {"noncharacter U+FDD0", "\xEF\xB7\x90", fffd},
             {"noncharacter U+10FFFF", "\xF4\x8F\xBF\xBF", fffd},
             {"stray and overlong bytes", "\xFF\xC0\x80x", fffd + fffd + fffd + "x"},
             {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
             {"cut short", "5/3\xE2\x9C", "5/3" + fffd + fffd},
             {"control characters", "a\x1b[b\xC2\x85" "c\x7F", "a [b c "},
             {"markup", "<b>&\"</b>", "&lt;b&gt;&amp;&quot;&lt;/b&gt;"},
             {"other text as it is", "Ünïcödé ✓ \xF0\x9F\x92\xAA", "Ünïcödé ✓ \xF0\x9F\x92\xAA"},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<history::row> const rows{{0, c.date, 20.0, 1}};
        std::string const svg = history::to_svg(rows);
        EXPECT_NE(svg.find("Day 1, " + c.shown + ": 20 sit-ups"), std::string::npos) << svg;
    }
}

// A hand-edited day near the largest number: the sum and the scale stay numbers, and the chart
// is drawn (it once looped for ever, or printed "i.nf").
TEST(history_chart, sums_past_the_largest_number_have_a_text)
{
    std::vector<history::row> const one{{0, std::nullopt, 1.7e308, 1}};
    std::string const single = history::to_svg(one);
    EXPECT_EQ(count(single, "<line "), 5U) << "the scale: 0 and three ticks, and the level line";
    // Catches "inf" as well as a split form of it.
    EXPECT_EQ(single.find("nf"), std::string::npos);

    // Each sum fits a double, but together they make 3.2e308, past the limit of about 1.8e308. The
    // total becomes infinity and is written as a sign, while both bars are still drawn.
    std::vector<history::row> const two{{0, std::nullopt, 1.7e308, 1}, {1, std::nullopt, 1.5e308, 1}};
    std::string const both = history::to_svg(two);
    EXPECT_NE(both.find(">2 training days, \u221E sit-ups<"), std::string::npos);
    EXPECT_EQ(count(both, "<rect x="), 2U);
}

}  // namespace
}  // namespace corelyn
