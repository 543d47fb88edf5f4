// Builds the web share page's address from the post, every value percent-encoded.
#include "platform/common/web_share.h"

#include <algorithm>

namespace corelyn {
namespace {

// Plain ASCII ranges keep the result independent of the locale; bytes from 0x80 up match none of
// them and so get encoded.
bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The first field with the key wins, and the view refers to the post's own text, so it must not
// outlive the post.
std::optional<std::string_view> value_of(post_map const& post, std::string_view key)
{
    auto const found =
        std::find_if(post.begin(), post.end(), [key](post_field const& f) { return f.key == key; });
    if (found == post.end()) {
        return std::nullopt;
    }
    return found->value;
}

}  // namespace

std::string percent_encode(std::string_view text)
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char const ch : text) {
        // Unsigned, so that the shift below cannot give a negative index: byte 0xE9 picks hex[14]
        // and hex[9], giving "%E9".
        auto const c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> feed_share_address(std::string_view share_page, post_map const& post)
{
    auto const link = value_of(post, "link");
    // Only a missing link stops here; an empty one still yields an address, ending in "?u=".
    if (!link) {
        return std::nullopt;
    }
    std::string address(share_page);
    address += "?u=";
    address += percent_encode(*link);
    if (auto const message = value_of(post, "message")) {
        address += "&quote=";
        address += percent_encode(*message);
    }
    return address;
}

void web_share::dialog(std::string_view kind, post_map const& fields)
{
    if (kind != "feed") {
        return;
    }
    // A post without a link opens nothing, and the caller is not told.
    if (auto const address = feed_share_address(share_page_, fields)) {
        open_(*address);
    }
}

}  // namespace corelyn
