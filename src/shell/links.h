// The values of the build: the web addresses the app opens, the fixed fields of the social post
// and the advert unit identifiers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/enum_table.h"

namespace corelyn {

enum class link { full_version, fitness_community, social_page, more_apps, count };

struct link_addresses {
    link id;
    std::string_view on_ios;
    std::string_view elsewhere;
};

inline constexpr std::array<link_addresses, 4> link_table{{
    {link::full_version, "https://play.google.com/store/apps/details?id=app.corelyn.dudazevazo.full",
     "https://play.google.com/store/apps/details?id=app.corelyn.dudazevazo.full"},
    {link::fitness_community, "https://play.google.com/store/apps/details?id=app.corelyn.community",
     "https://play.google.com/store/apps/details?id=app.corelyn.community"},
    {link::social_page, "https://www.facebook.com/corelynfitness", "https://www.facebook.com/corelynfitness"},
    {link::more_apps, "https://apps.apple.com/us/developer/corelyn/id1000000000",
     "https://play.google.com/store/apps/developer?id=Corelyn"},
}};
static_assert(covers_in_order<link>(link_table), "link_table has one row per link, in enum order");

constexpr std::string_view address_of(link l, bool ios)
{
    auto const& row = link_table[static_cast<std::size_t>(l)];
    return ios ? row.on_ios : row.elsewhere;
}

// The fields of the feed post that are the same in every post.
inline constexpr std::string_view share_picture = "https://corelyn.app/dud-azevazo/icon.png";
inline constexpr std::string_view share_link =
    "https://play.google.com/store/apps/details?id=app.corelyn.dudazevazo";
inline constexpr std::string_view share_caption = "Corelyn";

// The advertising service's published test units, in the order the service's start-up takes them:
// banner first, interstitial second.
struct ad_units {
    std::string_view first;
    std::string_view second;
};
inline constexpr ad_units ios_ad_units{"ca-app-pub-3940256099942544/2934735716",
                                       "ca-app-pub-3940256099942544/4411468910"};
inline constexpr ad_units other_ad_units{"ca-app-pub-3940256099942544/6300978111",
                                         "ca-app-pub-3940256099942544/1033173712"};

}  // namespace corelyn
