// The four rooms of the app and their names.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/enum_table.h"

namespace corelyn {

enum class room { rm_start, rm_training, rm_record, rm_setting, count };

inline constexpr std::array<enum_name<room>, 4> room_names{{
    {room::rm_start, "rm_start"},
    {room::rm_training, "rm_training"},
    {room::rm_record, "rm_record"},
    {room::rm_setting, "rm_setting"},
}};
static_assert(covers_in_order<room>(room_names), "room_names has one row per room, in enum order");

constexpr std::string_view name_of(room r) { return room_names[static_cast<std::size_t>(r)].name; }

}  // namespace corelyn
