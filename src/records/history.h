// The history list: which training day each row shows, and what a row shows of the stored entry.
#pragma once

#include <optional>
#include <string>

#include "store/save_store.h"

namespace corelyn {

// The list holds the 35 most recent training days, newest first.
inline constexpr int history_length = 35;

// The day number of row r (0 is the newest) when the store counts days training days, or nothing
// where the row lies before the first day. The count is taken as the whole day number the pages
// show (day_number), so the rows always follow on from the count above them.
std::optional<double> history_day(double days, int row);

// What one row shows; a column that is left blank is nothing.
struct history_row {
    std::optional<std::string> date;
    std::optional<std::string> sum;
    bool operator==(history_row const&) const = default;
};

// Reads row r of the list. The date shows unless it reads as "None"; it is shown as stored and
// never interpreted. The sum shows when it is above 0 as a whole number. Each column is decided
// by itself.
history_row read_history_row(store_view const& view, double days, int row);

}  // namespace corelyn
