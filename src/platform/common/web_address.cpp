// The scheme test for the addresses a browser may be asked to open, case as the address has it.
#include "platform/common/web_address.h"

#include <algorithm>

namespace corelyn {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               auto const lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

// A space or control character is no part of an address: it would end it early in whatever reads
// it next, or smuggle a second address (or a header) in after a line break.
bool has_space_or_control(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto const byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace

bool is_web_address(std::string_view address)
{
    if (has_space_or_control(address)) {
        return false;
    }
    for (std::string_view const scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (starts_with_ignoring_case(address, scheme) && address.size() > scheme.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace corelyn
