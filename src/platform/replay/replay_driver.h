// Runs the app headless from a replay script, frame by frame as fast as it can.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

#include "platform/replay/replay_platform.h"
#include "platform/replay/replay_script.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn::replay {

// One headless run of the app on the save store in a directory: the replay platform, the store
// and the shell, driven one script command at a time. Tools that make up their commands as they
// go (the monkey soak) drive it the same way a script does.
class session {
public:
    session(std::filesystem::path const& data_dir, std::ostream& trace);

    // Runs the frames the command stands for, or makes the setting it names. An answer or cancel
    // while no dialog is open runs nothing and returns false.
    bool run(command const& what);
    // Called after every frame, once the frame's handlers and drawing are done.
    void after_each_frame(std::function<void()> check) { after_frame_ = std::move(check); }
    // Asked after every frame of a wait; once it answers true the wait ends early and stopped() holds.
    void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }
    [[nodiscard]] bool stopped() const { return stopped_; }

    [[nodiscard]] shell const& app() const { return app_; }
    [[nodiscard]] save_store const& store() const { return store_; }
    [[nodiscard]] bool dialog_open() const { return device_.dialog_open(); }

private:
    void run_frame(frame_input const& input);

    replay_platform device_;
    save_store store_;
    shell app_;
    std::function<void()> after_frame_;
    std::function<bool()> stop_;
    bool stopped_ = false;
};

// Runs the script against the save store in data_dir, printing the trace to trace and a
// script error to errors. Returns the process exit code: 0 at the end of the script, 2 for a
// script that does not parse (nothing runs then), 1 when it stopped early because the trace could not
// be written or stop answered true, both asked between frames; the caller says why.
int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors, std::function<bool()> const& stop = {});

}  // namespace corelyn::replay
