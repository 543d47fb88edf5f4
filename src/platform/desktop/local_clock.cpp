// Reads the real-time clock and the local time zone.
#include "platform/desktop/local_clock.h"

#include <ctime>

namespace corelyn {

date_time local_now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    double const second = local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    return make_date_time({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour,
                          local.tm_min, second);
}

}  // namespace corelyn
