// The rules of a backup's dates and day numbers, and how messages show numbers and texts.
#include "backup/backup_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/number_text.h"

namespace corelyn::backup {

// Tests one value at a time and words what is wrong with it: the two fault functions return the
// end of a sentence, which the reader puts after a field's path or the shown number, and nothing
// when the value passes.
std::optional<std::string> text_fault(std::string_view text)
{
    if (text.size() > max_text_bytes) {
        return "is longer than " + std::to_string(max_text_bytes) + " bytes";
    }
    // Must come before the control character check, which would also catch CR and LF and give the
    // less exact reason.
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return "holds a line break";
    }
    if (std::any_of(text.begin(), text.end(), [](char c) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below
            // 0x20.
            auto const byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        return "holds a control character";
    }
    return std::nullopt;
}

std::optional<std::string> day_fault(double day)
{
    if (day < 0) {
        return "is negative; training days are numbered from 0";
    }
    // NaN passes the test above but stops here, as it equals nothing; infinity equals its floor
    // and falls to the limit below.
    if (day != std::floor(day)) {
        return "is not a whole number";
    }
    if (day > max_day_number) {
        return "is larger than " + format_real(max_day_number);
    }
    return std::nullopt;
}

std::string shown_number(double value)
{
    if (std::fabs(value) < 1e15) {
        return format_real(value);
    }
    // Six significant digits remain, so 1234567890123456 shows as 1.23457e+15.
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%g", value);
    return buffer.data();
}

std::string in_quotes(std::string_view text)
{
    constexpr std::size_t shown = 40;
    std::string result = "\"";
    result += text.substr(0, shown);
    // Exactly 40 bytes show whole; 41 lose the last one to the dots.
    result += text.size() > shown ? "...\"" : "\"";
    return result;
}

}  // namespace corelyn::backup
