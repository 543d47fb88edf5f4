// The four rooms of the app, their names, and the table that says what each room opens with.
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

class shell;

// Creates a room's first controller; the shell runs it right after entering the room.
struct room_opener {
    room id;
    void (*open)(shell&);
};

// What the screens are to the shell, given by whoever builds the shell: each room's first
// screen, and the controllers that live across rooms, created at launch and after every restart.
struct room_table {
    std::array<room_opener, enum_count<room>> first_screens;
    void (*create_lasting)(shell&);
};

}  // namespace corelyn
