// What the window asks of the display: which of SDL's video drivers may open it, its size, and
// keeping the screen awake.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace corelyn {

// The variables that decide where a window can appear; each is null where it is not set.
struct display_environment {
    char const* sdl_videodriver = nullptr;
    char const* display = nullptr;
    char const* wayland_display = nullptr;
    char const* xdg_runtime_dir = nullptr;

    static display_environment of_this_process();
};

// The drivers, of those this SDL has (in its order of preference), that may open the window, as a
// list for SDL_HINT_VIDEODRIVER; empty where SDL_VIDEODRIVER is set, since SDL then takes what it
// names. Never SDL's offscreen, dummy or evdev drivers, which show nothing: without a display the
// app would run on unseen. Nor Wayland where libwayland cannot find a socket (no XDG_RUNTIME_DIR
// and no absolute WAYLAND_DISPLAY), since it would only print a complaint of its own.
std::string window_video_drivers(std::vector<std::string> const& available, display_environment const& env);

// Why no driver could open a window, for "cannot open the window: REASON"; sdl_error is SDL's own
// reason, the one that counts where SDL_VIDEODRIVER chose the driver.
std::string no_display_reason(display_environment const& env, std::string_view sdl_error);

struct window_size {
    int width;
    int height;
};

// The window's first size for a display's usable area in pixels: a portrait window at the canvas's
// ratio, 85% of the usable height (so it fits a 1080-pixel-high screen with its task bar) and at
// most 95% of the usable width, whatever the pixel density, since the images come in finer scales.
window_size default_window_size(int usable_width, int usable_height);

// The smallest the user may make it: half the canvas, or the first size where that is smaller.
window_size minimum_window_size(window_size first);

// The reason the desktop lists for keeping its screen awake.
inline constexpr char const* screen_awake_reason = "Showing the sit-up training";

// Keeps the screen from dimming and locking while the app asks for it and its window shows, as a
// phone keeps its screen on while the app is in front: a desktop must still lock when its user
// leaves the window hidden or minimised.
class screen_saver_hold {
public:
    // From now on the screen stays awake whenever the window shows.
    void want() { wanted_ = true; }
    // Holds or releases the screen as the window's flags now allow.
    void follow(Uint32 window_flags);
    bool holding() const { return held_; }

private:
    bool wanted_ = false;
    bool held_ = false;
};

}  // namespace corelyn
