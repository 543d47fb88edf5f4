// Date-times as days since 1899-12-30 00:00 local time, and the calendar arithmetic on them.
#pragma once

#include <string>

namespace corelyn {

// The whole part is the day, the fraction the time of day; adding whole days moves the date
// and keeps the time, with no time-zone arithmetic anywhere.
using date_time = double;

struct civil_date {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to 31
    bool operator==(civil_date const&) const = default;
};

// Whether the date is one of the calendar's (the 29th of February only in a leap year).
bool is_real_date(civil_date date);

// The date-time of a local calendar date and wall-clock time.
date_time make_date_time(civil_date date, int hour = 0, int minute = 0, double second = 0.0);

// The calendar date of a date-time (the day its whole part names); a value beyond the years
// -32767 to 32767 that a date can hold, or not a number, as from a damaged file, reads as the
// nearest date that is one (not a number as day 0).
civil_date date_of(date_time value);

date_time add_days(date_time value, int days);

// The wall-clock time of day of a date-time, to the whole second (rounded to the millisecond
// first, so 09:30 that arithmetic left a hair short still reads 09:30:00).
struct clock_time_of_day {
    int hour;
    int minute;
    int second;
    bool operator==(clock_time_of_day const&) const = default;
};
clock_time_of_day time_of_day(date_time value);

// "YYYY-MM-DD HH:MM:SS", for traces and logs.
std::string iso_text(date_time value);

// "day/month/year" without leading zeros: the fifth of March 2026 is "5/3/2026".
std::string date_text(civil_date date);

}  // namespace corelyn
