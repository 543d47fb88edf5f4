// Wires the screens into the shell: each room's first controller and the controllers that outlive rooms.
#include "shell/rooms.h"

#include <array>
#include <cstddef>

#include "outreach/oControl.h"
#include "records/record_page.h"
#include "settings/settings_screen.h"
#include "shell/menu_screen.h"
#include "shell/shell.h"
#include "training/plan_screen.h"

namespace corelyn {
namespace {

struct room_opener {
    room id;
    void (*open)(shell&);
};

constexpr std::array<room_opener, 4> room_openers{{
    {room::rm_start, [](shell& s) { s.create<menu_screen>(); }},
    {room::rm_training, [](shell& s) { s.create<plan_screen>(); }},
    {room::rm_record, [](shell& s) { s.create<record_page>(1); }},
    {room::rm_setting, [](shell& s) { s.create<settings_screen>(); }},
}};
static_assert(covers_in_order<room>(room_openers), "every room has its first screen, in enum order");

}  // namespace

void open_room(shell& s, room r) { room_openers[static_cast<std::size_t>(r)].open(s); }

// The adverts start once per launch: the service is started, the banner added and the
// interstitial shown at most once until a restart.
void create_lasting_controllers(shell& s) { s.create<oControl>(); }

}  // namespace corelyn
