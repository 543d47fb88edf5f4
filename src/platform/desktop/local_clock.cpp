// Reads the real-time clock and the local time zone.
#include "platform/desktop/local_clock.h"

#include <ctime>

namespace corelyn {

namespace {

// The local calendar date and wall-clock time of one whole second of the real-time clock.
struct local_second {
    time_t second = -1;
    civil_date date{1970, 1, 1};
    int hour = 0;
    int minute = 0;
    int whole_seconds = 0;
};

}  // namespace

date_time local_now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The window asks every frame; the time zone's offset changes only at a whole second, so the
    // conversion, which reads the zone's rules, runs once a second.
    thread_local local_second last;
    if (now.tv_sec != last.second) {
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        last = {now.tv_sec,
                {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                local.tm_hour,
                local.tm_min,
                local.tm_sec};
    }
    double const second = last.whole_seconds + static_cast<double>(now.tv_nsec) / 1e9;
    return make_date_time(last.date, last.hour, last.minute, second);
}

}  // namespace corelyn
