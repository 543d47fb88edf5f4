// The level of each training day, worked out from its sum of sit-ups by the plan and the feedback rule.
#pragma once

#include <optional>
#include <vector>

namespace corelyn {

// The store keeps each day's sum of sit-ups but not the progress code the day was trained at, so
// the level is reconstructed: the sequence of codes whose plan sums are the days' sums and that
// needs the fewest changes outside the feedback rule (a new start or the settings), then the
// fewest level changes. The first day starts from a fitness test code, and the stored "Progress"
// (where valid) is where the last day led. A day whose sum no code has constrains nothing.
std::vector<int> infer_levels(std::vector<std::optional<double>> const& sums, std::optional<double> progress);

}  // namespace corelyn
