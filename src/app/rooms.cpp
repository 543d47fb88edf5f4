// Wires the screens into the shell: each room's first controller and the controllers that outlive rooms.
#include "app/rooms.h"

#include "shell/menu_screen.h"
#include "outreach/oControl.h"
#include "records/record_page.h"
#include "settings/settings_screen.h"
#include "shell/shell.h"
#include "training/plan_screen.h"

namespace corelyn {

// The adverts start once per launch: the service is started, the banner added and the
// interstitial shown at most once until a restart.
constexpr room_table app_rooms{
    .first_screens = {{
        {room::rm_start, [](shell& s) { s.create<menu_screen>(); }},
        {room::rm_training, [](shell& s) { s.create<plan_screen>(); }},
        {room::rm_record, [](shell& s) { s.create<record_page>(1); }},
        {room::rm_setting, [](shell& s) { s.create<settings_screen>(); }},
    }},
    .create_lasting = [](shell& s) { s.create<oControl>(); },
};
static_assert(covers_in_order<room>(app_rooms.first_screens),
              "every room has its first screen, in enum order");

}  // namespace corelyn
