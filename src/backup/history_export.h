// The history of training days for people: a CSV table for spreadsheets and an SVG bar chart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/backup.h"

namespace corelyn::history {

struct row {
    double day = 0;  // the day key; people count the first training day as day 1
    std::optional<std::string> date;
    std::optional<double> situps;
    int level = 0;  // 1 to 8, as reconstructed by infer_levels
    bool operator==(row const&) const = default;
};

// One row per training day, in order: every day from 0 below "Day", up to the most days a backup
// holds, and every other day the store has entries for (a history edited by hand).
std::vector<row> rows(backup::contents const& values);

// "day,date,sit-ups" and a line per row (CRLF, as RFC 4180 has it). A date the app wrote
// (day/month/year) becomes ISO 8601, which no spreadsheet reads with day and month swapped.
std::string to_csv(std::vector<row> const& rows);
// The same table of the rows that rows() gives, handed to sink piece by piece without holding
// them: the table shows no level, so none is worked out. Returns whether the sink took every piece.
bool write_csv(backup::found const& values, piece_sink const& sink);

// A bar a day, coloured by level, with a marked line where a level begins.
std::string to_svg(std::vector<row> const& rows);
// The chart of the rows that rows() gives, handed to sink; returns whether the sink took it.
bool write_svg(backup::found const& values, piece_sink const& sink);

}  // namespace corelyn::history
