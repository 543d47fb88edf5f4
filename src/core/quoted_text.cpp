// Escapes and cuts outside text for traces and messages.
#include "core/quoted_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace corelyn {

void write_quoted(std::ostream& out, std::string_view s)
{
    out << '"';
    for (char const ch : s) {
        auto const byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\r': out << "\\r"; break;
            case '\n': out << "\\n"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out << escaped;
                } else {
                    out << ch;
                }
        }
    }
    out << '"';
}

std::string quoted_excerpt(std::string_view text, std::size_t limit)
{
    std::size_t cut = std::min(limit, text.size());
    // A UTF-8 continuation byte (10xxxxxx) would leave half a character behind.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::ostringstream out;
    write_quoted(out, text.substr(0, cut));
    if (cut < text.size()) {
        out << " (and " << text.size() - cut << " more bytes)";
    }
    return std::move(out).str();
}

}  // namespace corelyn
