// How the app writes a count it shows or sends: the nearest whole number in plain decimal.
#pragma once

#include <string>

namespace corelyn {

// Half away from zero, as a person rounds; -0 becomes 0.
double nearest_whole(double value);

// A value edited into the save file by hand never shows a fraction or an exponent.
std::string whole_text(double value);

}  // namespace corelyn
