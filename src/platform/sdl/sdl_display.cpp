// Chooses the video drivers that may open the window and the window's size on a display, and
// holds the screen awake only while the window shows.
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/drawing.h"

namespace corelyn {

namespace {

// Works out which video drivers may open the window, what to report when none can, how large the
// window starts and may shrink, and when the screen saver is held off. The driver list and the
// failure reason both take a display_environment, so they can judge by the same values.
// screen_saver_hold keeps state between calls: want only records the wish, and follow makes the
// SDL calls.
constexpr std::array<std::string_view, 3> unseen_drivers{"offscreen", "dummy", "evdev"};

bool is_set(char const* value) { return value != nullptr && *value != '\0'; }

char const* variable(char const* name)
{
    // A variable set to nothing counts as not set. The pointer is getenv's own, not a copy, so a
    // later change to the environment may invalidate it.
    char const* const value = std::getenv(name);
    return is_set(value) ? value : nullptr;
}

}  // namespace

display_environment display_environment::of_this_process()
{
    return {variable("SDL_VIDEODRIVER"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_RUNTIME_DIR")};
}

std::string window_video_drivers(std::vector<std::string> const& available, display_environment const& env)
{
    if (is_set(env.sdl_videodriver)) {
        return {};
    }
    bool const wayland_reachable =
        is_set(env.xdg_runtime_dir) || (is_set(env.wayland_display) && env.wayland_display[0] == '/');
    std::string list;
    for (std::string const& driver : available) {
        // Keeps SDL's order: x11, wayland, dummy without a reachable socket gives "x11". If no
        // driver passes, the list is empty too.
        if (std::find(unseen_drivers.begin(), unseen_drivers.end(), driver) != unseen_drivers.end() ||
            (driver == "wayland" && !wayland_reachable)) {
            continue;
        }
        list += (list.empty() ? "" : ",") + driver;
    }
    return list;
}

std::string no_display_reason(display_environment const& env, std::string_view sdl_error)
{
    if (is_set(env.sdl_videodriver)) {
        return std::string(sdl_error);
    }
    if (!is_set(env.display) && !is_set(env.wayland_display)) {
        return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    std::string reason = "no display answers at";
    if (is_set(env.display)) {
        reason += " DISPLAY=" + std::string(env.display);
    }
    if (is_set(env.wayland_display)) {
        reason += " WAYLAND_DISPLAY=" + std::string(env.wayland_display);
    }
    return reason;
}

window_size default_window_size(int usable_width, int usable_height)
{
    if (usable_width <= 0 || usable_height <= 0) {
        return {canvas_width * 3 / 4, canvas_height * 3 / 4};
    }
    // Multiplies before dividing, as whole numbers would round the ratio away: 1080 usable rows
    // give 918.
    int height = usable_height * 85 / 100;
    int const widest = usable_width * 95 / 100;
    // Where the width is the tighter limit, the height is worked back from it, so the ratio holds.
    if (height * canvas_width / canvas_height > widest) {
        height = widest * canvas_height / canvas_width;
    }
    return {height * canvas_width / canvas_height, height};
}

window_size minimum_window_size(window_size first)
{
    return {std::min(canvas_width / 2, first.width), std::min(canvas_height / 2, first.height)};
}

void screen_saver_hold::follow(Uint32 window_flags)
{
    bool const hold = wanted_ && (window_flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
    // SDL is called only when the state changes, so follow may run as often as the flags are read.
    if (hold == held_) {
        return;
    }
    held_ = hold;
    if (hold) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace corelyn
