// Date-times counted in days since 1899-12-30 local time, on the standard library's calendar.
#include "core/date_time.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace corelyn {

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day 0 of a date-time.
constexpr sys_days epoch{std::chrono::year{1899} / std::chrono::December / 30};

// The days that a calendar date can name: a damaged value beyond them reads as the nearest.
constexpr double first_day =
    static_cast<double>((sys_days{std::chrono::year::min() / std::chrono::January / 1} - epoch).count());
constexpr double last_day =
    static_cast<double>((sys_days{std::chrono::year::max() / std::chrono::December / 31} - epoch).count());

year_month_day calendar_date(civil_date date)
{
    return {std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(date.month)},
            std::chrono::day{static_cast<unsigned>(date.day)}};
}

}  // namespace

bool is_real_date(civil_date date)
{
    // The calendar's types keep a year, month and day only within their ranges.
    return date.year >= static_cast<int>(std::chrono::year::min()) &&
           date.year <= static_cast<int>(std::chrono::year::max()) && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= 31 && calendar_date(date).ok();
}

date_time make_date_time(civil_date date, int hour, int minute, double second)
{
    assert(date.month >= 1 && date.month <= 12 && "month out of range");
    assert(date.day >= 1 && date.day <= 31 && "day of month out of range");
    // A day past the month's end (the 30th of February) counts on into the next month.
    auto const count = (sys_days{calendar_date(date)} - epoch).count();
    double const seconds_of_day = hour * 3600.0 + minute * 60.0 + second;
    return static_cast<double>(count) + seconds_of_day / 86400.0;
}

civil_date date_of(date_time value)
{
    // A value read from a damaged file may be anything; clamping keeps the conversion defined.
    double const day = std::isnan(value) ? 0.0 : std::clamp(std::floor(value), first_day, last_day);
    year_month_day const date{epoch + std::chrono::days{static_cast<std::chrono::days::rep>(day)}};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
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
