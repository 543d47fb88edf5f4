// Finds the cheapest course through the programme that gives every day's sum, by dynamic programming.
#include "training/level_inference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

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

// For each code, the codes the feedback rule leads to it from: the only steps that cost less than
// outside_rule. Every code has three successors, so these lists are short.
struct predecessors {
    std::array<std::uint8_t, code_total> from{};
    std::size_t count = 0;
};
constexpr std::array<predecessors, code_total> rule_predecessors = [] {
    std::array<predecessors, code_total> lists{};
    for (std::size_t from = 0; from < code_total; ++from) {
        for (std::size_t to = 0; to < code_total; ++to) {
            if (step_costs[from][to] < outside_rule) {
                lists[to].from[lists[to].count++] = static_cast<std::uint8_t>(from);
            }
        }
    }
    return lists;
}();

constexpr int plan_sum(plan_entry const& entry) { return entry.plan.set1 + entry.plan.set2 + entry.plan.set3; }

// The codes of every day's sum the plan has, and all codes for a sum it does not have (a hand edit
// or a lost day), which constrains nothing.
struct code_list {
    std::array<std::uint8_t, code_total> codes{};
    std::size_t count = 0;
};
constexpr int largest_sum = [] {
    int largest = 0;
    for (plan_entry const& entry : training_plan) {
        largest = std::max(largest, plan_sum(entry));
    }
    return largest;
}();
constexpr std::array<code_list, largest_sum + 1> codes_by_sum = [] {
    std::array<code_list, largest_sum + 1> lists{};
    for (std::size_t code = 0; code < code_total; ++code) {
        code_list& list = lists[static_cast<std::size_t>(plan_sum(training_plan[code]))];
        list.codes[list.count++] = static_cast<std::uint8_t>(code);
    }
    return lists;
}();
constexpr code_list every_code = [] {
    code_list all;
    for (std::size_t code = 0; code < code_total; ++code) {
        all.codes[all.count++] = static_cast<std::uint8_t>(code);
    }
    return all;
}();

code_list const& codes_for(std::optional<double> const& sum)
{
    if (!sum || !(*sum >= 0 && *sum <= largest_sum) || *sum != std::floor(*sum)) {
        return every_code;
    }
    code_list const& found = codes_by_sum[static_cast<std::size_t>(*sum)];
    return found.count > 0 ? found : every_code;
}

constexpr std::size_t level_count = 8;
// Each code's level, counted from 0.
constexpr std::array<std::uint8_t, code_total> level_index = [] {
    std::array<std::uint8_t, code_total> levels{};
    for (std::size_t code = 0; code < code_total; ++code) {
        levels[code] = static_cast<std::uint8_t>(code_level(training_plan[code].code) - 1);
    }
    return levels;
}();

}  // namespace

std::vector<int> infer_levels(std::vector<std::optional<double>> const& sums, std::optional<double> progress)
{
    constexpr std::int64_t impossible = std::numeric_limits<std::int64_t>::max() / 4;
    constexpr std::size_t codes = code_total;

    std::vector<std::array<std::uint8_t, codes>> came_from(sums.size());
    std::array<std::int64_t, codes> cost{};
    for (std::size_t t = 0; t < sums.size(); ++t) {
        code_list const& fitting = codes_for(sums[t]);
        // The cheapest code of each level so far, the lowest of equally cheap ones; and of those the
        // two cheapest levels, so that the cheapest code of another level than any one is at hand.
        std::array<std::int64_t, level_count> cheapest{};
        std::array<std::size_t, level_count> cheapest_from{};
        cheapest.fill(impossible);
        for (std::size_t from = 0; from < codes; ++from) {
            std::size_t const l = level_index[from];
            if (cost[from] < cheapest[l]) {
                cheapest[l] = cost[from];
                cheapest_from[l] = from;
            }
        }
        auto const before = [&](std::size_t a, std::size_t b) {
            return cheapest[a] < cheapest[b] || (cheapest[a] == cheapest[b] && cheapest_from[a] < cheapest_from[b]);
        };
        std::size_t first_level = 0;
        std::size_t second_level = 1;
        if (before(second_level, first_level)) {
            std::swap(first_level, second_level);
        }
        for (std::size_t l = 2; l < level_count; ++l) {
            if (before(l, first_level)) {
                second_level = std::exchange(first_level, l);
            } else if (before(l, second_level)) {
                second_level = l;
            }
        }
        std::array<std::int64_t, codes> next{};
        next.fill(impossible);
        for (std::size_t n = 0; n < fitting.count; ++n) {
            std::size_t const to = fitting.codes[n];
            int const code = training_plan[to].code;
            if (t == 0) {
                // The fitness test starts the programme at level 1, stage 1.
                next[to] = code_level(code) == 1 && code_stage(code) == 1 ? 0 : outside_rule;
                continue;
            }
            // The cheapest step into the code, and of equally cheap ones the one from the lowest code:
            // by the rule, from one of its few predecessors; outside it, at a flat cost and one more
            // for a change of level, from the cheapest code of some level.
            std::int64_t best = impossible;
            std::size_t best_from = 0;
            auto const consider = [&](std::int64_t candidate, std::size_t from) {
                if (candidate < best || (candidate == best && from < best_from)) {
                    best = candidate;
                    best_from = from;
                }
            };
            predecessors const& by_rule = rule_predecessors[to];
            for (std::size_t k = 0; k < by_rule.count; ++k) {
                std::size_t const from = by_rule.from[k];
                if (cost[from] < impossible) {
                    consider(cost[from] + step_costs[from][to], from);
                }
            }
            std::size_t const level = level_index[to];
            std::size_t const other = first_level == level ? second_level : first_level;
            for (auto const& [l, change] : {std::pair{level, std::int64_t{0}}, std::pair{other, level_change}}) {
                if (cheapest[l] < impossible) {
                    consider(cheapest[l] + outside_rule + change, cheapest_from[l]);
                }
            }
            if (best < impossible) {
                next[to] = best;
                came_from[t][to] = static_cast<std::uint8_t>(best_from);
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
