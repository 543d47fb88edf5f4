// The window on a real X server, where only a window manager's hints show what the app asks of it:
// the end of a rest marks a window that is not in front as wanting attention. It runs under the
// Xvfb that tests/under_xvfb.sh starts, and is skipped anywhere else.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace corelyn {
namespace {

TEST(window_on_x11, the_end_of_a_rest_asks_for_attention_while_the_window_is_not_in_front)
{
    if (std::getenv("CORELYN_XVFB") == nullptr) {
        GTEST_SKIP() << "runs under tests/under_xvfb.sh";
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = sdl_platform::create(CORELYN_ASSET_DIR, error);
    ASSERT_TRUE(device) << error;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(device->window(), &info), SDL_TRUE);
    Display* const display = info.info.x11.display;
    Window const window = info.info.x11.window;

    auto const urgent = [&] {
        std::unique_ptr<XWMHints, int (*)(void*)> hints(XGetWMHints(display, window), XFree);
        return hints && (hints->flags & XUrgencyHint) != 0;
    };
    frame_input input;
    auto const settle = [&](std::function<bool()> const& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            device->poll(input);
            SDL_Delay(10);
        }
        return done();
    };
    auto const in_front = [&] { return (SDL_GetWindowFlags(device->window()) & SDL_WINDOW_INPUT_FOCUS) != 0; };

    // Another window has the keyboard.
    Window const other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    ASSERT_TRUE(settle([&] {
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
        return !in_front();
    }));
    device->play(sound::snd_click);
    EXPECT_FALSE(urgent()) << "a click asks nothing";
    device->play(sound::snd_rest_over);
    EXPECT_TRUE(urgent());

    // Brought to the front, the mark goes, and a rest that ends then asks nothing.
    ASSERT_TRUE(settle([&] {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        return in_front();
    }));
    EXPECT_TRUE(settle([&] { return !urgent(); }));
    device->play(sound::snd_rest_over);
    EXPECT_FALSE(urgent());
    XDestroyWindow(display, other);
}

}  // namespace
}  // namespace corelyn
