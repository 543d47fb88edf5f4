// Tests for date-times as days since 1899-12-30: known dates, calendar continuity and the clock.
#include "core/date_time.h"
#include "platform/desktop/local_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

namespace corelyn {
namespace {

struct known_date {
    civil_date date;
    double days;  // counted independently with a reference calendar library
};

class date_time_known_dates : public testing::TestWithParam<known_date> {};

// Names cases by their date, so that test names stay readable and the same from build to build.
std::string date_name(civil_date d)
{
    return std::to_string(d.year) + "_" + std::to_string(d.month) + "_" + std::to_string(d.day);
}

TEST_P(date_time_known_dates, converts_both_ways)
{
    known_date const& known = GetParam();
    EXPECT_EQ(make_date_time(known.date), known.days);
    EXPECT_EQ(date_of(known.days), known.date);
}

// 1900 is not a leap year in the proleptic Gregorian calendar, so 1900-03-01 follows 02-28
// directly; 2000 is one, 2100 is not.
INSTANTIATE_TEST_SUITE_P(calendar, date_time_known_dates,
                         testing::Values(known_date{{1899, 12, 30}, 0}, known_date{{1899, 12, 31}, 1},
                                         known_date{{1900, 1, 1}, 2}, known_date{{1900, 2, 28}, 60},
                                         known_date{{1900, 3, 1}, 61}, known_date{{1600, 3, 1}, -109511},
                                         known_date{{1, 1, 1}, -693593}, known_date{{2000, 2, 29}, 36585},
                                         known_date{{2000, 3, 1}, 36586}, known_date{{2024, 2, 29}, 45351},
                                         known_date{{2026, 12, 23}, 46379}, known_date{{2100, 3, 1}, 73110}),
                         [](auto const& named) { return date_name(named.param.date); });

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

civil_date next_day(civil_date date)
{
    static constexpr int month_lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int const length = date.month == 2 && is_leap_year(date.year) ? 29 : month_lengths[date.month - 1];
    if (date.day < length) {
        return {date.year, date.month, date.day + 1};
    }
    if (date.month < 12) {
        return {date.year, date.month + 1, 1};
    }
    return {date.year + 1, 1, 1};
}

TEST(date_time_calendar, every_day_from_1600_to_2400_follows_the_one_before)
{
    civil_date expected{1600, 1, 1};
    date_time value = make_date_time(expected);
    while (expected.year < 2400) {
        civil_date const actual = date_of(value);
        ASSERT_EQ(actual, expected) << "at " << value;
        ASSERT_EQ(make_date_time(actual), value);
        expected = next_day(expected);
        value = add_days(value, 1);
    }
}

TEST(date_time_calendar, time_of_day_is_the_fraction)
{
    EXPECT_EQ(make_date_time({2026, 12, 23}, 12), 46379.5);
    EXPECT_EQ(make_date_time({2026, 12, 23}, 18, 0, 0.0), 46379.75);
    EXPECT_NEAR(make_date_time({2026, 12, 23}, 23, 59, 59.5), 46380.0 - 0.5 / 86400, 1e-9);
    EXPECT_EQ(date_of(make_date_time({2026, 12, 23}, 23, 59, 59.5)), (civil_date{2026, 12, 23}));
}

TEST(date_time_calendar, date_of_floors_negative_values)
{
    // Six in the evening of 1899-12-29 is a quarter day before zero, and truncation would say 12-30.
    EXPECT_EQ(date_of(-0.25), (civil_date{1899, 12, 29}));
    EXPECT_EQ(date_of(-1.0), (civil_date{1899, 12, 29}));
    EXPECT_EQ(date_of(-1.5), (civil_date{1899, 12, 28}));
}

TEST(date_time_calendar, add_days_keeps_the_time_and_crosses_leap_days)
{
    date_time const noon = make_date_time({2024, 2, 28}, 12);
    EXPECT_EQ(date_of(add_days(noon, 1)), (civil_date{2024, 2, 29}));
    EXPECT_EQ(date_of(add_days(noon, 2)), (civil_date{2024, 3, 1}));
    EXPECT_EQ(date_of(add_days(noon, -366)), (civil_date{2023, 2, 27}));
    EXPECT_EQ(add_days(noon, 10) - std::floor(add_days(noon, 10)), 0.5);
}

TEST(date_time_calendar, a_value_from_a_damaged_file_reads_as_the_nearest_real_date)
{
    EXPECT_EQ(date_of(1e300), (civil_date{32767, 12, 31}));
    EXPECT_EQ(date_of(INFINITY), (civil_date{32767, 12, 31}));
    EXPECT_EQ(date_of(-1e300), (civil_date{-32767, 1, 1}));
    EXPECT_EQ(date_of(std::nan("")), (civil_date{1899, 12, 30}));
    // The last day the calendar holds is still itself, and the day after it is clamped to it.
    date_time const last = make_date_time({32767, 12, 31});
    EXPECT_EQ(date_of(last), (civil_date{32767, 12, 31}));
    EXPECT_EQ(date_of(last + 1), (civil_date{32767, 12, 31}));
}

TEST(date_time_calendar, a_real_date_is_one_the_calendar_has)
{
    struct date_case {
        civil_date date;
        bool real;
    };
    for (auto const& c :
         {date_case{{2024, 2, 29}, true}, date_case{{2023, 2, 29}, false}, date_case{{2000, 2, 29}, true},
          date_case{{1900, 2, 29}, false}, date_case{{2026, 4, 30}, true}, date_case{{2026, 4, 31}, false},
          date_case{{2026, 12, 31}, true}, date_case{{2026, 13, 1}, false}, date_case{{2026, 0, 1}, false},
          date_case{{2026, 1, 0}, false}, date_case{{2026, 1, 287}, false}, date_case{{0, 1, 1}, true},
          date_case{{40000, 1, 1}, false}}) {
        EXPECT_EQ(is_real_date(c.date), c.real) << date_name(c.date);
    }
}

struct date_text_case {
    civil_date date;
    std::string text;
};

class date_time_text : public testing::TestWithParam<date_text_case> {};

TEST_P(date_time_text, is_day_month_year_without_leading_zeros)
{
    EXPECT_EQ(date_text(GetParam().date), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(formats, date_time_text,
                         testing::Values(date_text_case{{2026, 3, 5}, "5/3/2026"},
                                         date_text_case{{2026, 12, 23}, "23/12/2026"},
                                         date_text_case{{1900, 1, 1}, "1/1/1900"},
                                         date_text_case{{2000, 10, 31}, "31/10/2000"}),
                         [](auto const& named) { return date_name(named.param.date); });

TEST(date_time_clock, local_now_matches_the_local_wall_clock)
{
    // The same clock as the app's, read to the nanosecond: time() may lag it by a tick.
    auto const reading = [](time_t* whole = nullptr) {
        timespec when{};
        clock_gettime(CLOCK_REALTIME, &when);
        if (whole != nullptr) {
            *whole = when.tv_sec;
        }
        std::tm local{};
        localtime_r(&when.tv_sec, &local);
        return make_date_time({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour,
                              local.tm_min, local.tm_sec + static_cast<double>(when.tv_nsec) / 1e9);
    };
    // A millisecond of slack covers the rounding of a day count near 46,000 to a double.
    double const slack = 0.001 / 86400;
    // Read across the turn of a second, so a conversion kept from the second before would show.
    time_t first = 0;
    time_t last = 0;
    reading(&first);
    while (last <= first) {
        date_time const before = reading();
        date_time const now = local_now();
        date_time const after = reading(&last);
        ASSERT_GE(now, before - slack);
        ASSERT_LE(now, after + slack);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace
}  // namespace corelyn
