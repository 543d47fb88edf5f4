// Whole-number text for counts, built on the store's plain-decimal format.
#include "shell/number_text.h"

#include <cmath>

#include "store/ini_text.h"

namespace corelyn {

double nearest_whole(double value) { return std::round(value) + 0.0; }

std::string whole_text(double value) { return format_real(nearest_whole(value)); }

}  // namespace corelyn
