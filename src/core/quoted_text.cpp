// Escapes and cuts outside text for traces and messages.
#include "core/quoted_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>

namespace corelyn {
namespace {

// The length of the well-formed UTF-8 character that starts at s[at] with a byte of 0x80 or
// more, or 0 where none does: a stray continuation byte, a cut-off sequence, an overlong form,
// a surrogate or a code point past U+10FFFF.
std::size_t utf8_length_at(std::string_view s, std::size_t at)
{
    // Each lead byte's range with its length and the bounds of the byte after it, which rule out
    // overlong forms, surrogates and code points past U+10FFFF.
    struct lead_range {
        unsigned char first;
        unsigned char last;
        std::size_t length;
        unsigned char second_low;
        unsigned char second_high;
    };
    static constexpr std::array<lead_range, 8> leads{{
        {0xC2, 0xDF, 2, 0x80, 0xBF},
        {0xE0, 0xE0, 3, 0xA0, 0xBF},
        {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F},
        {0xEE, 0xEF, 3, 0x80, 0xBF},
        {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF},
        {0xF4, 0xF4, 4, 0x80, 0x8F},
    }};
    auto const byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto const range = std::find_if(leads.begin(), leads.end(), [lead = byte(at)](lead_range const& r) {
        return lead >= r.first && lead <= r.last;
    });
    if (range == leads.end() || at + range->length > s.size() || byte(at + 1) < range->second_low ||
        byte(at + 1) > range->second_high) {
        return 0;
    }
    for (std::size_t i = at + 2; i < at + range->length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return range->length;
}

// Builds the text itself rather than going through a stream, so a program that only quotes names
// in its messages (the browser's module) carries no stream library for it.
void append_quoted(std::string& out, std::string_view s)
{
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        char const ch = s[i];
        auto const byte = static_cast<unsigned char>(ch);
        if (byte >= 0x80) {
            // A JSON text is UTF-8: each byte that is no part of a character stands as U+FFFD.
            std::size_t const length = utf8_length_at(s, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out += s.substr(i, length);
                i += length - 1;
            }
            continue;
        }
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace

void write_quoted(std::ostream& out, std::string_view s)
{
    std::string quoted;
    append_quoted(quoted, s);
    out << quoted;
}

std::string quoted_excerpt(std::string_view text, std::size_t limit)
{
    std::size_t cut = std::min(limit, text.size());
    // A UTF-8 continuation byte (10xxxxxx) would leave half a character behind.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::string out;
    append_quoted(out, text.substr(0, cut));
    if (cut < text.size()) {
        out += " (and " + std::to_string(text.size() - cut) + " more bytes)";
    }
    return out;
}

}  // namespace corelyn
