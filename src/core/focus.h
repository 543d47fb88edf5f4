// The keyboard's focus over the buttons that show: which one is focused, where Tab and the arrows
// move it, and where a key press lands. Every platform with a keyboard shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.h"

namespace corelyn {

// One button the focus can rest on.
struct focus_target {
    rect band;     // the points a press there lands in, all on the canvas
    rect outline;  // what the ring is drawn around: the button's picture, or its band
    bool waits_for_arming = false;
    bool operator==(focus_target const&) const = default;
};

// The buttons of the screen that shows, in the order its presses are tested, and which screen they
// belong to: each controller has its own number, so a new screen is told apart from the old one
// even where their buttons lie in the same places.
struct screen_buttons {
    std::uint64_t screen = 0;
    std::vector<focus_target> buttons;
    // Set by the shell, to a number new in this process, whenever it gathers the buttons anew, so
    // a window that has taken these buttons need not look at them again; 0 for buttons made
    // otherwise, which are taken every time.
    std::uint64_t revision = 0;
    bool operator==(screen_buttons const& other) const
    {
        return screen == other.screen && buttons == other.buttons;
    }
};

// What a key does to the focus. Tab and Shift+Tab follow the order of the buttons and wrap
// around; the arrows go to the nearest button in their direction that lines up with the focused
// one, and stay where nothing does.
enum class focus_key { next, previous, up, down, left, right, press };

class focus_ring {
public:
    // The buttons that show now and whose they are. A new owner puts the focus on start, or where
    // start is not given on its first button that waits for the screen's arming, or its first.
    void show(std::uint64_t owner, std::vector<focus_target> const& buttons, std::optional<std::size_t> start = {});
    void show(screen_buttons const& on_screen) { show(on_screen.screen, on_screen.buttons); }

    // Carries out a key and shows the ring. The first key while the ring is hidden only shows it
    // where the focus is, so nobody moves a focus they could not see; a press presses either way.
    // Returns the point to press for a press key: the centre of the focused button's band.
    std::optional<point> key(focus_key k);
    // Puts the focus on a button of the current owner.
    void focus(std::size_t index);
    // Presses with a pointer hide the ring until the next key.
    void pointer_used() { visible_ = false; }
    // Whether the ring shows, for a window whose several rings show or hide together.
    void set_visible(bool shown) { visible_ = shown; }

    std::optional<std::size_t> focused() const;
    // The focused button while the ring shows, else nothing.
    std::optional<focus_target> ring() const;
    bool visible() const { return visible_; }

private:
    std::optional<std::size_t> toward(focus_key k) const;

    std::optional<std::uint64_t> owner_;
    std::vector<focus_target> buttons_;
    std::size_t focused_ = 0;
    bool visible_ = false;
};

}  // namespace corelyn
