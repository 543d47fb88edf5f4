// Notice of what the shell does to rooms and controllers, for tools such as the replay trace.
#pragma once

#include "shell/controller.h"
#include "shell/room.h"

namespace corelyn {

class shell_observer {
public:
    virtual ~shell_observer() = default;
    virtual void room_entered(room r) = 0;
    virtual void created(controller const& c) = 0;
    virtual void destroyed(controller const& c) = 0;
    virtual void restarted() = 0;
};

}  // namespace corelyn
