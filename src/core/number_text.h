// Numbers as text: the plain decimal the save file and the tools write, read back exactly, and the
// one rule for every number the screens show or send.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corelyn {

// A finite number in plain or exponent notation, blanks around it allowed, optionally with a
// leading '+'; anything else (nan, inf, hexadecimal, a number too large or too small to be held,
// trailing characters) is nothing.
std::optional<double> parse_real(std::string_view text);

// The shortest plain decimal text (no exponent) that parse_real reads back as exactly value, which
// must be finite. Other tools and hand edits misread exponents such as 1e+05.
std::string format_real(double value);

// Half away from zero, as a person rounds; -0 becomes 0.
double nearest_whole(double value);

// A number that the screens show or a post sends: the nearest whole number in plain decimal, so a
// value edited into the save file by hand never shows a fraction or an exponent.
std::string whole_text(double value);

}  // namespace corelyn
