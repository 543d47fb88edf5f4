// The web addresses the app opens: values of the build, one per link and two for more apps.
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

}  // namespace corelyn
