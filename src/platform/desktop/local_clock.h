// The machine's local wall-clock time as a date-time, for the desktop platforms.
#pragma once

#include "core/date_time.h"

namespace corelyn {

date_time local_now();

}  // namespace corelyn
