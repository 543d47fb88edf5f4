// Reads the rows of the history list from the store by the stored keys' defaults.
#include "records/history.h"

#include <cassert>
#include <cmath>

#include "core/number_text.h"
#include "store/keys.h"

namespace corelyn {

std::optional<double> history_day(double days, int row)
{
    assert(row >= 0 && row < history_length && "the list has 35 rows");
    double const day = day_number(days) - 1 - row;
    // A key below 0 never has an entry, whatever a hand-edited file may hold under "-1".
    if (day < 0) {
        return std::nullopt;
    }
    return day;
}

history_row read_history_row(store_view const& view, double days, int row)
{
    auto const day = history_day(days, row);
    if (!day) {
        return {};
    }
    history_row shown;
    std::string date = view.read(keys::date, *day);
    if (date != keys::date.fallback) {
        shown.date = std::move(date);
    }
    // The sum is tested as it is shown, so a stray fraction such as 0.3 stays blank like 0.
    double const sum = nearest_whole(view.read(keys::dailytotal, *day));
    if (sum > 0) {
        shown.sum = whole_text(sum);
    }
    return shown;
}

}  // namespace corelyn
