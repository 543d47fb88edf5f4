// Runs the app headless from a replay script, frame by frame as fast as it can.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "core/focus.h"
#include "platform/common/overlays_showing.h"
#include "platform/replay/replay_platform.h"
#include "platform/replay/replay_script.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn::replay {

// A command that could not be carried out: what went wrong, and the exit code the run ends with.
struct command_failure {
    int exit_code;
    std::string message;
};

// One headless run of the app on the save store in a directory: the replay platform, the store
// and the shell, driven one script command at a time. Tools that make up their commands as they
// go (the monkey soak) drive it the same way a script does.
class session {
public:
    session(std::filesystem::path const& data_dir, room_table const& rooms, std::ostream& trace);

    // Runs the frames the command stands for, or makes the setting it names. An answer or cancel
    // while no dialog is open runs nothing and fails with 2; a screenshot that cannot be written
    // fails with 1.
    std::optional<command_failure> run(command const& what);
    // Called after every frame, once the frame's handlers and drawing are done.
    void after_each_frame(std::function<void()> check) { after_frame_ = std::move(check); }
    // Asked after every frame of a wait; once it answers true the wait ends early and stopped() holds.
    void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }
    [[nodiscard]] bool stopped() const { return stopped_; }
    // Without a writer, shot lines write nothing.
    void shoot_with(screenshot_writer shoot) { shoot_ = std::move(shoot); }

    [[nodiscard]] shell const& app() const { return app_; }
    [[nodiscard]] save_store const& store() const { return store_; }
    [[nodiscard]] bool dialog_open() const { return device_.oldest_open_dialog().has_value(); }
    // The keyboard's focus, as the window would hold it after the frames run so far.
    [[nodiscard]] focus_ring const& focus() const { return focus_; }

private:
    void run_frame(frame_input const& input);

    replay_platform device_;
    save_store store_;
    shell app_;
    focus_ring focus_;
    std::function<void()> after_frame_;
    std::function<bool()> stop_;
    bool stopped_ = false;
    screenshot_writer shoot_;
};

// Runs the script against the save store in data_dir, each room opening as rooms says, printing
// the trace to trace and a script error to errors. Returns the process exit code: 0 at the end of
// the script, 2 for a script that does not parse (nothing runs then), 1 when it stopped early
// because the trace could not be written or stop answered true, both asked between frames (the
// caller says why), and 1 for a screenshot that cannot be written. Without a screenshot writer,
// shot lines write nothing.
int run_script(std::string_view script_text, std::filesystem::path const& data_dir, room_table const& rooms,
               std::ostream& trace, std::ostream& errors, std::function<bool()> const& stop = {},
               screenshot_writer const& shoot = {});

}  // namespace corelyn::replay
