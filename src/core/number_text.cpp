// Reads and writes numbers as decimal text through the C library's correctly rounded conversions,
// which every standard library has, also those without floating-point to_chars and from_chars.
#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corelyn {
namespace {

// Control characters count as blanks, as they do everywhere in the save file.
bool is_blank(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether text is a decimal number: an optional minus, digits with at most one point among them
// (at least one digit), then optionally 'e' or 'E', a sign and digits. Whether a nonzero digit
// comes before the exponent is kept, since a number that reads as zero without being zero is too
// small to be held.
bool is_decimal(std::string_view text, bool& nonzero)
{
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    std::size_t digits = 0;
    bool point = false;
    nonzero = false;
    for (; at < text.size(); ++at) {
        if (is_digit(text[at])) {
            ++digits;
            nonzero = nonzero || text[at] != '0';
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (at == text.size()) {
        return true;
    }
    if (text[at] != 'e' && text[at] != 'E') {
        return false;
    }
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    if (at == text.size()) {
        return false;
    }
    for (; at < text.size(); ++at) {
        if (!is_digit(text[at])) {
            return false;
        }
    }
    return true;
}

// The decimal digits of a number and where its point goes: value = 0.digits x 10^point.
struct decimal {
    std::string digits;
    int point = 0;
};

// The digits in scientific text such as "-1.2345e+06", without the sign.
decimal digits_of(char const* scientific)
{
    decimal out;
    char const* at = scientific;
    if (*at == '-') {
        ++at;
    }
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            out.digits += *at;
        }
    }
    out.point = static_cast<int>(std::strtol(at + 1, nullptr, 10)) + 1;
    return out;
}

// Whether the digits read back as value.
bool reads_back(decimal const& d, bool negative, double value)
{
    std::string const text = (negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.point);
    return std::strtod(text.c_str(), nullptr) == value;
}

// The next decimal of as many digits, away from zero; nothing where the digits are all nines,
// since the next one is shorter and was tried first.
std::optional<decimal> next_away_from_zero(decimal d)
{
    for (std::size_t i = d.digits.size(); i-- > 0;) {
        if (d.digits[i] != '9') {
            ++d.digits[i];
            return d;
        }
        d.digits[i] = '0';
    }
    return std::nullopt;
}

// Writes the nearest decimal of precision significant digits into text and says whether it
// reads back as value.
bool nearest_reads_back(double value, int precision, std::array<char, 40>& text)
{
    std::snprintf(text.data(), text.size(), "%.*e", precision - 1, value);
    return std::strtod(text.data(), nullptr) == value;
}

// The fewest significant digits that read back as value and, of those, the nearest to it.
// Seventeen always read back. The reals that read back as value lie as far on either side of it,
// but for a power of two, whose lower neighbour lies twice as close as its upper one. Elsewhere
// the nearest decimal of a length reads back from some length on, and every longer one does too,
// so that length is found by halving; at a power of two the lengths are tried in turn, and where
// the nearest decimal misses, the next one away from zero may hit.
decimal shortest_digits(double value)
{
    bool const negative = value < 0;
    std::array<char, 40> text{};
    int exponent = 0;
    int shortest = 1;
    int longest = 17;
    if (std::fabs(std::frexp(value, &exponent)) == 0.5) {
        for (int precision = 1; precision < longest; ++precision) {
            if (nearest_reads_back(value, precision, text)) {
                return digits_of(text.data());
            }
            if (auto const beyond = next_away_from_zero(digits_of(text.data()));
                beyond && reads_back(*beyond, negative, value)) {
                return *beyond;
            }
        }
        shortest = longest;
    }
    while (shortest < longest) {
        int const middle = (shortest + longest) / 2;
        if (nearest_reads_back(value, middle, text)) {
            longest = middle;
        } else {
            shortest = middle + 1;
        }
    }
    nearest_reads_back(value, shortest, text);
    return digits_of(text.data());
}

}  // namespace

std::optional<double> parse_real(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    // People editing the file by hand write a leading '+'.
    if (text.size() >= 2 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    bool nonzero = false;
    if (!is_decimal(text, nonzero)) {
        return std::nullopt;
    }
    // Day keys and sums are whole numbers of a few digits, which are their own exact value; the
    // store holds hundreds of thousands of them.
    bool const negative = text.front() == '-';
    std::string_view const digits = text.substr(negative ? 1 : 0);
    if (digits.size() <= 15 && std::all_of(digits.begin(), digits.end(), is_digit)) {
        double whole = 0;
        for (char const c : digits) {
            whole = whole * 10 + (c - '0');
        }
        return negative ? -whole : whole;
    }
    std::string const terminated(text);
    double const value = std::strtod(terminated.c_str(), nullptr);
    if (!std::isfinite(value) || (value == 0.0 && nonzero)) {
        return std::nullopt;
    }
    return value;
}

std::string format_real(double value)
{
    assert(std::isfinite(value) && "only finite numbers have a decimal text");
    if (value == 0.0) {
        return "0";  // also for -0, which reads back equal
    }
    // Every whole number below 2^53 is its own shortest text; the store holds few others.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        return std::to_string(static_cast<long long>(value));
    }
    decimal const d = shortest_digits(value);
    int const count = static_cast<int>(d.digits.size());
    std::string text = value < 0 ? "-" : "";
    if (d.point >= count) {
        text += d.digits;
        text.append(static_cast<std::size_t>(d.point - count), '0');
    } else if (d.point > 0) {
        text += d.digits.substr(0, static_cast<std::size_t>(d.point));
        text += '.';
        text += d.digits.substr(static_cast<std::size_t>(d.point));
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.point), '0');
        text += d.digits;
    }
    return text;
}

double nearest_whole(double value) { return std::round(value) + 0.0; }

std::string whole_text(double value) { return format_real(nearest_whole(value)); }

}  // namespace corelyn
