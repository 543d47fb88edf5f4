// Calendar arithmetic for date-times counted in days since 1899-12-30 local time.
#include "core/date_time.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace corelyn {

namespace {

// Days from 1899-12-30 to 1970-01-01, the epoch of the civil-date algorithms below.
constexpr std::int64_t epoch_offset = 25569;

// The largest day count date_of converts; beyond it a damaged value would overflow the year.
constexpr double day_limit = 1e9;

// Howard Hinnant's days_from_civil: days since 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
    auto const year_of_era = static_cast<unsigned>(year - era * 400);
    unsigned const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// The inverse, Howard Hinnant's civil_from_days.
civil_date civil_from_days(std::int64_t days)
{
    days += 719468;
    std::int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
    auto const day_of_era = static_cast<unsigned>(days - era * 146097);
    unsigned const year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    unsigned const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    unsigned const shifted_month = (5 * day_of_year + 2) / 153;
    unsigned const day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    unsigned const month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    std::int64_t const year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace

date_time make_date_time(civil_date date, int hour, int minute, double second)
{
    assert(date.month >= 1 && date.month <= 12 && "month out of range");
    assert(date.day >= 1 && date.day <= 31 && "day of month out of range");
    std::int64_t const days =
        days_from_civil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) +
        epoch_offset;
    double const seconds_of_day = hour * 3600.0 + minute * 60.0 + second;
    return static_cast<double>(days) + seconds_of_day / 86400.0;
}

civil_date date_of(date_time value)
{
    // A value read from a damaged file may be anything; clamping keeps the conversion defined.
    double day = std::isnan(value) ? 0.0 : std::floor(value);
    if (day > day_limit) {
        day = day_limit;
    } else if (day < -day_limit) {
        day = -day_limit;
    }
    return civil_from_days(static_cast<std::int64_t>(day) - epoch_offset);
}

date_time add_days(date_time value, int days) { return value + days; }

clock_time_of_day time_of_day(date_time value)
{
    if (!std::isfinite(value)) {
        return {0, 0, 0};
    }
    double const milliseconds = std::round((value - std::floor(value)) * 86400000.0);
    auto seconds = static_cast<int>(milliseconds / 1000.0);
    if (seconds >= 86400) {
        seconds = 86399;
    }
    return {seconds / 3600, seconds / 60 % 60, seconds % 60};
}

std::string iso_text(date_time value)
{
    // A time of day that rounds up to midnight belongs to the next day.
    double const milliseconds = std::round((value - std::floor(value)) * 86400000.0);
    date_time const day = milliseconds >= 86400000.0 ? std::floor(value) + 1 : value;
    civil_date const date = date_of(day);
    clock_time_of_day const time =
        milliseconds >= 86400000.0 ? clock_time_of_day{0, 0, 0} : time_of_day(value);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
                  time.hour, time.minute, time.second);
    return text;
}

std::string date_text(civil_date date)
{
    return std::to_string(date.day) + '/' + std::to_string(date.month) + '/' + std::to_string(date.year);
}

}  // namespace corelyn
