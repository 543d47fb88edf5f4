// Numbers as text: the plain decimal the save file and the tools write, read back exactly, and the
// one rule for every number the screens show or send.
#pragma once

#include <cstdint>
#include <cstring>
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

// The text a screen draws for a number, kept from one frame to the next: it is made again only
// when the number differs from the last one bit for bit (so -0, each NaN and every other value has
// a text of its own), and a screen drawing the same number every frame formats it once. A draw
// handler, which only reads, holds one as a cache.
class number_text_memo {
public:
    template <class Format>
    std::string const& operator()(double value, Format format) const
    {
        // Copied rather than std::bit_cast, which the browser build's library lacks.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        if (bits_ != bits) {
            text_ = format(value);
            bits_ = bits;
        }
        return text_;
    }
    // The number as whole_text writes it.
    std::string const& operator()(double value) const { return (*this)(value, whole_text); }

private:
    mutable std::optional<std::uint64_t> bits_;  // of the number text_ was made for, if any
    mutable std::string text_;
};

}  // namespace corelyn
