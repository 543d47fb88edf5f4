// The app's room table: the screens the shell opens each room with, and the advert controller.
#pragma once

#include "shell/room.h"

namespace corelyn {

// Lives for the whole run, so every shell may keep it.
extern room_table const app_rooms;

}  // namespace corelyn
