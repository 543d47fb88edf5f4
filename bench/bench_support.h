// What the benchmark programs share: a reporter that keeps each figure for the closing summary.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corelyn::bench {

// Prints as usual and keeps each benchmark's mean real time per iteration, in microseconds.
class recording_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                double const seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                microseconds_[run.benchmark_name()] = seconds * 1e6;
            }
        }
    }

    // The figure of the named benchmark, or nothing if it did not run.
    std::optional<double> microseconds(std::string const& name) const
    {
        auto const found = microseconds_.find(name);
        if (found == microseconds_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<std::string, double> microseconds_;
};

}  // namespace corelyn::bench
