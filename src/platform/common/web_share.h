// The social network where its SDK is missing: the feed dialog becomes the network's web share
// page, opened in the browser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace corelyn {

// Where a platform without the social network's SDK shares a post: the network's web share page.
inline constexpr std::string_view social_share_page = "https://www.facebook.com/sharer/sharer.php";

// Writes every byte other than the unreserved characters of RFC 3986 (letters, digits, "-", ".",
// "_", "~") as "%XX", so the text can only ever be one value of an address's query.
std::string percent_encode(std::string_view text);

// The address of the network's share page (an address without a query) for the post's link, with
// the post's message as the suggested quote; nothing if the post has no link.
std::optional<std::string> feed_share_address(std::string_view share_page, post_map const& post);

class web_share final : public social_network {
public:
    using page_opener = std::function<void(std::string_view address)>;

    web_share(std::string share_page, page_opener open)
        : share_page_(std::move(share_page)), open_(std::move(open))
    {
    }

    // The web page needs no set-up.
    void init() override {}
    // Only the feed dialog has a web page; any other kind opens nothing.
    void dialog(std::string_view kind, post_map const& fields) override;

private:
    std::string share_page_;
    page_opener open_;
};

}  // namespace corelyn
