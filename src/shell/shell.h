// The shell: runs the frame loop's handlers, owns the live controllers and is the one place
// where screens are created, destroyed and rooms are changed.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "core/drawing.h"
#include "core/focus.h"
#include "core/frame_input.h"
#include "core/platform.h"
#include "shell/controller.h"
#include "shell/globals.h"
#include "shell/room.h"

namespace corelyn {

class save_store;
class shell_observer;

class shell {
public:
    // The rooms open with what the table gives, which must outlive the shell.
    shell(platform& device, save_store& store, room_table const& rooms, shell_observer* observer = nullptr);
    shell(shell const&) = delete;
    shell& operator=(shell const&) = delete;
    ~shell();

    // Runs one frame: timers, presses, steps, then drawing. The first frame launches the app.
    void run_frame(frame_input const& input);
    // What the last frame drew.
    draw_list const& drawing() const { return drawing_; }
    // Frames run so far, counted from 1 at launch and not reset by a restart.
    long frame() const { return frame_; }
    // The buttons of the screen that the last frame showed, for a keyboard's focus.
    screen_buttons const& buttons() const { return buttons_; }
    // The bands that took a press in the last frame, so a window can show them pressed.
    std::vector<focus_target> const& pressed() const { return pressed_; }
    // Seeds every random choice the app makes.
    void seed(std::uint32_t value) { random_.seed(value); }

    // --- operations for handlers ---

    // The new controller joins the current room; its creation handler runs before this returns.
    template <std::derived_from<controller> T, class... Args>
    T& create(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& made = *owned;
        adopt(std::move(owned));
        return made;
    }
    // The rest of the running handler still runs; then the controller gets no more calls.
    void destroy_self();
    // The hand-over within a room: the running controller is destroyed, as destroy_self does, and
    // then T is created in its place.
    template <std::derived_from<controller> T, class... Args>
    T& replace_self_with(Args&&... args)
    {
        destroy_self();
        return create<T>(std::forward<Args>(args)...);
    }
    // Destroys every live controller of the kind, or only those of the given variant.
    void destroy_all(kind k, std::string_view variant = {});
    // Takes effect once the running handler has finished.
    void go_to_room(room r);
    // Takes effect once the running handler has finished: every controller ends and the app
    // begins again as at launch.
    void restart();
    // Timer n (0 or 1) of the running controller fires once after the given number of frames.
    void set_timer(int n, int frames);
    void play_click();
    // A band of the running screen took a press.
    void band_pressed(focus_target const& band) { pressed_.push_back(band); }
    // A uniform choice of 0 to count - 1, the same on every machine for the same seed.
    int choose(int count);

    platform& device() { return device_; }
    save_store& store() { return store_; }
    globals& g() { return globals_; }
    globals const& g() const { return globals_; }
    std::optional<room> current_room() const { return room_; }
    // The live controllers, in creation order (for tests and tools).
    std::vector<controller const*> live() const;

private:
    void adopt(std::unique_ptr<controller> made);
    template <class Handler>
    void run(controller& c, Handler&& handler);
    void settle();
    void launch();
    void enter(room r);
    void end(controller& c);

    platform& device_;
    save_store& store_;
    room_table const& rooms_;
    shell_observer* observer_;
    globals globals_;
    std::vector<std::unique_ptr<controller>> controllers_;
    std::vector<controller*> running_;  // the handlers under way, innermost last
    std::optional<room> room_;
    std::optional<room> pending_room_;
    bool pending_restart_ = false;
    bool launched_ = false;
    long frame_ = 0;
    colour colour_ = colour::black;
    draw_list drawing_;
    std::vector<focus_target> pressed_;
    screen_buttons buttons_;
    bool buttons_stale_ = true;  // a controller came or went since buttons_ was gathered
    std::uint64_t last_serial_ = 0;
    std::mt19937 random_;
};

}  // namespace corelyn
