// The first controller of every room, in one table.
#include "shell/rooms.h"

#include <array>
#include <cstddef>

#include "shell/menu_screen.h"
#include "shell/placeholder_screen.h"
#include "shell/shell.h"

namespace corelyn {
namespace {

using opener = void (*)(shell&);

// Entries follow the order of the room enum, because open_room uses the room's value as the index:
// rm_record is 2 and picks the third.
constexpr std::array<opener, 4> room_openers{
    [](shell& s) { s.create<menu_screen>(); },
    [](shell& s) { s.create<placeholder_screen>(kind::plan_screen); },
    [](shell& s) { s.create<placeholder_screen>(kind::record_page, 1); },
    [](shell& s) { s.create<placeholder_screen>(kind::settings_screen); },
};
static_assert(room_openers.size() == room_names.size(), "every room has its first screen");

}  // namespace

// The room must be a real one: room::count is 4, one past the last entry.
void open_room(shell& s, room r) { room_openers[static_cast<std::size_t>(r)](s); }

}  // namespace corelyn
