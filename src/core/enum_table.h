// The compile-time check that a table indexed by an enum has one row per enumerator, in order.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corelyn {

// Enums that end in a `count` enumerator, which says how many real enumerators come before it.
template <class E>
concept counted_enum = requires
{
    E::count;
};

template <counted_enum E>
inline constexpr std::size_t enum_count = static_cast<std::size_t>(E::count);

// Whether rows holds exactly one row per enumerator of E, row i naming enumerator i in its `id`.
// Adding an enumerator without its row, or rows out of order, fails the static_assert that uses it.
template <counted_enum E, class Row, std::size_t n>
constexpr bool covers_in_order(std::array<Row, n> const& rows)
{
    if (n != enum_count<E>) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(rows[i].id) != i) {
            return false;
        }
    }
    return true;
}

// A row of a table that gives each enumerator its name.
template <class E>
struct enum_name {
    E id;
    std::string_view name;
};

}  // namespace corelyn
