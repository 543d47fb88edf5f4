// Finds the cheapest course through the programme that gives every day's sum, by dynamic programming.
#include "training/level_inference.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "training/progress_code.h"
#include "training/progression.h"
#include "training/training_plan.h"

namespace corelyn {

namespace {

// A change the feedback rule cannot make (a new start, or the settings) counts far more than a
// level change, so a single such change is never traded for fewer level changes.
constexpr std::int64_t outside_rule = 1000;
constexpr std::int64_t level_change = 1;
constexpr std::size_t code_total = training_plan.size();

// What going from one code (row) to another (column) from one training day to the next costs. A
// step costs at most outside_rule + level_change, so a small type keeps the table small (the
// browser's module carries it).
using step_cost = std::int16_t;
static_assert(outside_rule + level_change <= std::numeric_limits<step_cost>::max());
using step_table = std::array<std::array<step_cost, code_total>, code_total>;
constexpr step_table step_costs = [] {
    step_table costs{};
    for (std::size_t from = 0; from < code_total; ++from) {
        int const code = training_plan[from].code;
        std::array<int, 3> const by_rule{next_step(code, feedback_choice::too_hard)->code,
                                         next_step(code, feedback_choice::just_right)->code,
                                         next_step(code, feedback_choice::too_easy)->code};
        for (std::size_t to = 0; to < code_total; ++to) {
            int const next = training_plan[to].code;
            bool const follows = next == by_rule[0] || next == by_rule[1] || next == by_rule[2];
            costs[from][to] = static_cast<step_cost>((follows ? 0 : outside_rule) +
                                                     (code_level(code) == code_level(next) ? 0 : level_change));
        }
    }
    return costs;
}();

int plan_sum(plan_entry const& entry) { return entry.plan.set1 + entry.plan.set2 + entry.plan.set3; }

}  // namespace

std::vector<int> infer_levels(std::vector<std::optional<double>> const& sums, std::optional<double> progress)
{
    constexpr std::int64_t impossible = std::numeric_limits<std::int64_t>::max() / 4;
    constexpr std::size_t codes = code_total;
    auto fits = [](std::optional<double> sum, std::size_t code) {
        return !sum || *sum == plan_sum(training_plan[code]);
    };

    std::vector<std::array<std::uint8_t, codes>> came_from(sums.size());
    std::array<std::int64_t, codes> cost{};
    for (std::size_t t = 0; t < sums.size(); ++t) {
        // A sum that no code has (a hand edit) constrains nothing, like a missing one.
        std::optional<double> sum = sums[t];
        if (sum && std::none_of(training_plan.begin(), training_plan.end(),
                                [&](plan_entry const& e) { return *sum == plan_sum(e); })) {
            sum.reset();
        }
        std::array<std::int64_t, codes> next{};
        for (std::size_t to = 0; to < codes; ++to) {
            next[to] = impossible;
            if (!fits(sum, to)) {
                continue;
            }
            int const code = training_plan[to].code;
            if (t == 0) {
                // The fitness test starts the programme at level 1, stage 1.
                next[to] = code_level(code) == 1 && code_stage(code) == 1 ? 0 : outside_rule;
                continue;
            }
            for (std::size_t from = 0; from < codes; ++from) {
                if (cost[from] >= impossible) {
                    continue;
                }
                std::int64_t const candidate = cost[from] + step_costs[from][to];
                if (candidate < next[to]) {
                    next[to] = candidate;
                    came_from[t][to] = static_cast<std::uint8_t>(from);
                }
            }
        }
        cost = next;
    }
    if (sums.empty()) {
        return {};
    }
    std::optional<int> const stored = progress ? as_code(*progress) : std::nullopt;
    std::size_t best = 0;
    std::int64_t best_cost = impossible;
    for (std::size_t code = 0; code < codes; ++code) {
        std::int64_t total = cost[code];
        if (total < impossible && stored) {
            total += step_costs[code][static_cast<std::size_t>(code_index(*stored))];
        }
        if (total < best_cost) {
            best_cost = total;
            best = code;
        }
    }
    std::vector<int> levels(sums.size());
    for (std::size_t t = sums.size(); t-- > 0;) {
        levels[t] = training_plan[best].plan.level;
        best = came_from[t][best];
    }
    return levels;
}

}  // namespace corelyn
