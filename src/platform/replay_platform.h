// The headless platform behind --replay: a scripted clock and platform test, and a trace of
// everything the app does to the outside world.
#pragma once

#include <ostream>
#include <string_view>

#include "platform/drawing.h"
#include "platform/platform.h"
#include "shell/shell_observer.h"

namespace corelyn::replay {

// Writes s in double quotes with JSON escapes; UTF-8 passes as it is.
void write_quoted(std::ostream& out, std::string_view s);

class replay_platform final : public platform, public shell_observer {
public:
    // The clock starts at start_time and advances 1/30 s per frame.
    replay_platform(std::ostream& trace, date_time start_time);

    // Called before each frame runs, with its number.
    void begin_frame(long number) { frame_ = number; }
    // Sets the wall clock as it reads in the next frame.
    void set_clock(date_time at);
    void set_ios(bool ios) { ios_ = ios; }
    // One line per item, in drawing order, marked with the frame that drew them.
    void dump(draw_list const& drawing) const;

    void play(sound s) override;
    date_time now() override;
    void open_url(std::string_view address) override;
    void keep_screen_on() override;
    bool is_ios() override { return ios_; }

    void room_entered(room r) override;
    void created(controller const& c) override;
    void destroyed(controller const& c) override;
    void restarted() override;

private:
    std::ostream& line();
    void name_controller(controller const& c);

    std::ostream& out_;
    long frame_ = 0;
    date_time clock_base_;
    long clock_frame_ = 0;
    bool ios_ = false;
};

}  // namespace corelyn::replay
