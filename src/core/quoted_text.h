// Outside text as the app quotes it in traces and messages: in double quotes with JSON escapes.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace corelyn {

// Writes s as a JSON string: in double quotes with JSON escapes; UTF-8 passes as it is, and each
// byte that is no part of a well-formed UTF-8 character is written as U+FFFD.
void write_quoted(std::ostream& out, std::string_view s);

// Outside text for a message: quoted as write_quoted quotes, cut after about limit bytes (never inside a
// character) with how much was left out, so no escape sequence or flood reaches a terminal.
std::string quoted_excerpt(std::string_view text, std::size_t limit = 80);

}  // namespace corelyn
