// The screen controller base: the handlers the shell runs and the kinds of controller there are.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/frame_input.h"

namespace corelyn {

class shell;
class canvas;

enum class kind {
    menu_screen,
    plan_screen,
    set_screen,
    rest_screen,
    feedback_screen,
    day_done_screen,
    level_done_screen,
    program_done_screen,
    tutorial_screen,
    record_page,
    settings_screen,
    reset_screen,
    oControl,
    share_post,
};

inline constexpr std::array<std::string_view, 14> kind_names{
    "menu_screen",     "plan_screen",     "set_screen",        "rest_screen",
    "feedback_screen", "day_done_screen", "level_done_screen", "program_done_screen",
    "tutorial_screen", "record_page",     "settings_screen",   "reset_screen",
    "oControl",        "share_post",
};

constexpr std::string_view name_of(kind k) { return kind_names[static_cast<std::size_t>(k)]; }

// A controller has a few variables of its own and the handlers below, each run by the shell
// one at a time. Draw handlers are const: they only read state.
class controller {
public:
    explicit controller(kind k) : kind_(k) {}
    controller(controller const&) = delete;
    controller& operator=(controller const&) = delete;
    virtual ~controller() = default;

    kind what() const { return kind_; }
    // The page or tutorial number that the trace shows after the name, where there is one.
    virtual std::optional<int> number() const { return std::nullopt; }
    // The variant that the trace shows after the name of a share request.
    virtual std::string_view variant() const { return {}; }
    // Whether the controller lives on across room changes (only a restart ends it).
    virtual bool outlives_rooms() const { return false; }

    virtual void on_create(shell&) {}
    virtual void on_timer(shell&, int /*timer*/) {}
    virtual void on_press(shell&, point) {}
    virtual void on_step(shell&) {}
    virtual void on_draw(canvas&) const {}

    // Frames since creation: the running animation frame of what it draws.
    long age() const { return age_; }

private:
    friend class shell;
    kind kind_;
    std::array<int, 2> timers_{0, 0};         // frames left; 0 is not running
    std::array<long, 2> timer_set_in_{0, 0};  // the frame in which each timer was last set
    long age_ = 0;
    bool alive_ = true;
};

}  // namespace corelyn
