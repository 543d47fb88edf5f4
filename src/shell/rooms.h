// Which controllers a room opens on, and which live across rooms.
// The table is defined with the app's wiring (src/app/rooms.cpp), above every screen, so the
// shell includes none of them.
#pragma once

#include "shell/room.h"

namespace corelyn {

class shell;

// Creates the controller that entering the room begins with.
void open_room(shell& s, room r);

// Creates, at launch and after every restart, the controllers that outlive room changes.
void create_lasting_controllers(shell& s);

}  // namespace corelyn
