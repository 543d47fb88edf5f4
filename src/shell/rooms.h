// Which controllers a room opens on: the one table that gives every room its first screen.
#pragma once

#include "shell/room.h"

namespace corelyn {

class shell;

// Creates the controllers that entering the room begins with.
void open_room(shell& s, room r);

}  // namespace corelyn
