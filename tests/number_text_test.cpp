// Tests for numbers as text: what reads as a number, and the plain decimal written for one, the
// same as the standard library's shortest round-trip text.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corelyn {
namespace {

struct real_case {
    char const* text;
    std::optional<double> value;
};

void PrintTo(real_case const& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class number_text_parse : public testing::TestWithParam<real_case> {};

TEST_P(number_text_parse, parses_only_finite_numbers)
{
    EXPECT_EQ(parse_real(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(texts, number_text_parse,
                         testing::Values(real_case{"111", 111.0}, real_case{"111.000000", 111.0},
                                         real_case{"+5", 5.0}, real_case{"+.5", 0.5}, real_case{"-2", -2.0},
                                         real_case{" 7.25 ", 7.25}, real_case{"1e3", 1000.0},
                                         real_case{"46379.5", 46379.5}, real_case{"", std::nullopt},
                                         real_case{"+", std::nullopt}, real_case{"abc", std::nullopt},
                                         real_case{"nan", std::nullopt}, real_case{"NaN", std::nullopt},
                                         real_case{"inf", std::nullopt}, real_case{"-infinity", std::nullopt},
                                         real_case{"+inf", std::nullopt}, real_case{"1e999", std::nullopt},
                                         real_case{"-1e999", std::nullopt}, real_case{"5x", std::nullopt},
                                         real_case{"5 5", std::nullopt}, real_case{"1,5", std::nullopt},
                                         real_case{"0x10", std::nullopt}, real_case{"+-5", std::nullopt},
                                         real_case{"++5", std::nullopt}));

// Plain decimal, never an exponent: a total of 100,000 must not become 1e+05, which other tools
// and hand edits misread.
TEST(number_text_format, is_the_shortest_plain_decimal_that_reads_back)
{
    struct format_case {
        double value;
        char const* text;
    };
    for (format_case const& c : {
             format_case{111.0, "111"},
             format_case{0.0, "0"},
             format_case{-0.0, "0"},
             format_case{-3.0, "-3"},
             format_case{46379.5, "46379.5"},
             format_case{100000.0, "100000"},
             format_case{100090.0, "100090"},
             format_case{0.1, "0.1"},
             format_case{1e20, "100000000000000000000"},
             format_case{1e-7, "0.0000001"},
             format_case{-2.5e-3, "-0.0025"},
             format_case{123456789012.0, "123456789012"},
         }) {
        EXPECT_EQ(format_real(c.value), c.text) << c.text;
        EXPECT_EQ(parse_real(c.text), c.value) << c.text;
    }
}

TEST(number_text_format, every_value_reads_back_exactly)
{
    std::vector<double> values = {
        0.1,     1.0 / 3.0,   2.0 / 3.0,          1e20, 1e-7, 5e-324, DBL_MAX, -DBL_MAX,
        DBL_MIN, 46379.99999, 123456789.123456789};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(any(random));
    }
    for (double const value : values) {
        std::string const text = format_real(value);
        ASSERT_EQ(parse_real(text), value) << text;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
}

// The shortest digits that read back, as std::to_chars gives them, laid out in plain decimal.
// The app writes its numbers without to_chars, which not every standard library has for reals;
// the text must be the same byte for byte.
std::string shortest_plain_decimal(double value)
{
    if (value == 0.0) {
        return "0";
    }
    std::array<char, 32> buffer{};
    auto const end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr;
    std::string_view const scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    std::size_t const e = scientific.find('e');
    std::string digits;
    for (char const c : scientific.substr(0, e)) {
        if (c != '.' && c != '-') {
            digits += c;
        }
    }
    int const point = std::stoi(std::string(scientific.substr(e + 1))) + 1;
    int const count = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (point >= count) {
        return text + digits + std::string(static_cast<std::size_t>(point - count), '0');
    }
    if (point > 0) {
        return text + digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    return text + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
}

TEST(number_text_format, is_the_standard_librarys_shortest_text)
{
    std::vector<double> values;
    // At a power of two the reals below lie twice as close as those above, so the nearest decimal
    // of a length may miss where a farther one hits; every power, with its neighbours.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        double const power = std::ldexp(1.0, exponent);
        for (double const v : {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY)}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // Any bit pattern that is a finite number, and the date-times and counts the store holds most.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t const bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        values.push_back(46000.0 + static_cast<double>(bits % 1000000) / 86400.0);
        values.push_back(static_cast<double>(bits % 200000) / 100.0);
    }
    for (double const value : values) {
        ASSERT_EQ(format_real(value), shortest_plain_decimal(value)) << std::hexfloat << value;
    }
}

TEST(number_text_reading, agrees_with_the_standard_librarys_reading)
{
    // Where a reading library may differ: the ends of the range, subnormals, and partial forms.
    for (std::string_view const text : {"1e308",
                                        "1.7976931348623157e308",
                                        "1.7976931348623159e308",
                                        "1e309",
                                        "4.9e-324",
                                        "3e-324",
                                        "2.4703282292062328e-324",
                                        "2.4703282292062327e-324",
                                        "2e-324",
                                        "1e-400",
                                        "0e-400",
                                        "-1e-400",
                                        "1e-310",
                                        "0.000",
                                        "-0",
                                        "00012",
                                        ".5",
                                        "5.",
                                        ".",
                                        "-.5",
                                        "1e",
                                        "1e+",
                                        "1e-",
                                        "e5",
                                        "1e5.5",
                                        "1..2",
                                        "1.2.3",
                                        "1_0",
                                        "1E3",
                                        "1e0400",
                                        "1e-0400",
                                        "-",
                                        "--5",
                                        "0x1p3",
                                        "infinity",
                                        "-nan"}) {
        double expected = 0;
        auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        bool const reads =
            error == std::errc{} && end == text.data() + text.size() && std::isfinite(expected);
        std::optional<double> const got = parse_real(text);
        ASSERT_EQ(got.has_value(), reads) << text;
        if (reads) {
            EXPECT_EQ(std::memcmp(&*got, &expected, sizeof expected), 0) << text;
        }
    }
}

// A screen draws its numbers every frame through a memo: the text must follow every change of the
// number, -0 and NaN included, and be made only when the number changed.
TEST(number_text_memo, makes_a_text_again_only_when_the_number_changes)
{
    number_text_memo memo;
    int made = 0;
    auto const counted = [&made](double value) {
        ++made;
        return std::isnan(value) ? std::string("nan") : whole_text(value);
    };
    struct step {
        double value;
        char const* text;
        int made_so_far;
    };
    double const nan = std::nan("");
    std::vector<step> const steps{
        {12, "12", 1},  {12, "12", 1},   {13, "13", 2}, {12.4, "12", 3}, {0.0, "0", 4},
        {-0.0, "0", 5}, {-0.0, "0", 5}, {nan, "nan", 6}, {nan, "nan", 6}, {12, "12", 7},
    };
    for (step const& s : steps) {
        EXPECT_EQ(memo(s.value, counted), s.text) << s.value;
        EXPECT_EQ(made, s.made_so_far) << s.value;
    }
    EXPECT_EQ(memo(5), "5") << "the plain call writes as whole_text does";
}

}  // namespace
}  // namespace corelyn
