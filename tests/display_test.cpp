// The window on the desktop: the video drivers it may open on, its size on a display, and the
// screen kept awake only while it shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_platform.h"

namespace corelyn {
namespace {

std::vector<std::string> const debian_drivers{"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

TEST(window_video_drivers, are_those_that_show_a_window_unless_sdl_videodriver_chooses)
{
    struct driver_case {
        display_environment env;
        char const* drivers;
    };
    driver_case const cases[] = {
        // Without a display SDL would fall back on its offscreen driver, and the app on unseen.
        {{nullptr, nullptr, nullptr, "/run/user/1"}, "x11,wayland,KMSDRM"},
        {{nullptr, ":0", nullptr, "/run/user/1"}, "x11,wayland,KMSDRM"},
        // libwayland finds no socket and complains on standard error: no Wayland.
        {{nullptr, ":0", nullptr, nullptr}, "x11,KMSDRM"},
        {{nullptr, ":0", "wayland-0", nullptr}, "x11,KMSDRM"},
        {{nullptr, nullptr, "/run/user/1/wayland-0", nullptr}, "x11,wayland,KMSDRM"},
        {{"", ":0", nullptr, "/run/user/1"}, "x11,wayland,KMSDRM"},
        // Named drivers are SDL's to take, offscreen and dummy included.
        {{"dummy", nullptr, nullptr, nullptr}, ""},
        {{"offscreen", ":0", nullptr, nullptr}, ""},
    };
    for (driver_case const& c : cases) {
        EXPECT_EQ(window_video_drivers(debian_drivers, c.env), c.drivers)
            << (c.env.display != nullptr ? c.env.display : "-") << " "
            << (c.env.wayland_display != nullptr ? c.env.wayland_display : "-") << " "
            << (c.env.xdg_runtime_dir != nullptr ? c.env.xdg_runtime_dir : "-");
    }
}

TEST(no_display_reason, says_what_was_missing_or_what_sdl_said_of_the_named_driver)
{
    EXPECT_EQ(no_display_reason({nullptr, nullptr, nullptr, "/run/user/1"}, "x11,KMSDRM not available"),
              "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    EXPECT_EQ(no_display_reason({nullptr, ":7", nullptr, nullptr}, "x11,KMSDRM not available"),
              "no display answers at DISPLAY=:7");
    EXPECT_EQ(no_display_reason({"x11", nullptr, nullptr, nullptr}, "x11 not available"), "x11 not available");
}

TEST(default_window_size, follows_the_usable_height_at_any_pixel_density)
{
    struct size_case {
        int usable_width;
        int usable_height;
        int width;
        int height;
    };
    size_case const cases[] = {
        {1920, 1040, 589, 884},   // a 1080-pixel screen with its task bar
        {3840, 2160, 1224, 1836},  // a 4K screen at 192 dpi on X11, which has no points
        {2560, 1600, 906, 1360},
        {600, 1600, 570, 855},    // narrow: the width decides
        {0, 0, 480, 720},         // no display bounds
    };
    for (size_case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.usable_width) + " x " + std::to_string(c.usable_height));
        window_size const size = default_window_size(c.usable_width, c.usable_height);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        window_size const smallest = minimum_window_size(size);
        EXPECT_EQ(smallest.width, 320);
        EXPECT_EQ(smallest.height, 480);
    }
}

// The real platform on SDL's dummy video driver, which keeps the window's flags as a desktop would
// set them; minimising, which it cannot do, is an unmapping on X11 and comes as a hiding too.
TEST(screen_saver, is_held_from_the_first_request_only_while_the_window_shows)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto device = sdl_platform::create(CORELYN_ASSET_DIR, error);
    ASSERT_TRUE(device) << error;
    frame_input input;
    struct step {
        char const* what;
        void (*act)(sdl_platform&);
        bool screen_saver_enabled;
    };
    step const steps[] = {
        {"opened", [](sdl_platform&) {}, true},
        {"hidden before any request", [](sdl_platform& d) { SDL_HideWindow(d.window()); }, true},
        {"shown before any request", [](sdl_platform& d) { SDL_ShowWindow(d.window()); }, true},
        {"asked to keep the screen on", [](sdl_platform& d) { d.keep_screen_on(); }, false},
        {"hidden", [](sdl_platform& d) { SDL_HideWindow(d.window()); }, true},
        {"asked again while hidden", [](sdl_platform& d) { d.keep_screen_on(); }, true},
        {"shown again", [](sdl_platform& d) { SDL_ShowWindow(d.window()); }, false},
    };
    for (step const& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*device);
        ASSERT_TRUE(device->poll(input));
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, s.screen_saver_enabled);
    }
}

}  // namespace
}  // namespace corelyn
