// The screen controller base: the handlers the shell runs and the kinds of controller there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/enum_table.h"
#include "core/focus.h"
#include "core/frame_input.h"
#include "core/geometry.h"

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
    count,
};

inline constexpr std::array<enum_name<kind>, 14> kind_names{{
    {kind::menu_screen, "menu_screen"},
    {kind::plan_screen, "plan_screen"},
    {kind::set_screen, "set_screen"},
    {kind::rest_screen, "rest_screen"},
    {kind::feedback_screen, "feedback_screen"},
    {kind::day_done_screen, "day_done_screen"},
    {kind::level_done_screen, "level_done_screen"},
    {kind::program_done_screen, "program_done_screen"},
    {kind::tutorial_screen, "tutorial_screen"},
    {kind::record_page, "record_page"},
    {kind::settings_screen, "settings_screen"},
    {kind::reset_screen, "reset_screen"},
    {kind::oControl, "oControl"},
    {kind::share_post, "share_post"},
}};
static_assert(covers_in_order<kind>(kind_names), "kind_names has one row per kind, in enum order");

constexpr std::string_view name_of(kind k) { return kind_names[static_cast<std::size_t>(k)].name; }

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
    // The tap bands presses are tested against, in test order; tools aim their presses with them.
    virtual std::vector<rect> bands() const { return {}; }
    // Adds the same bands as a keyboard's focus moves through them; they stay the same while the
    // controller lives.
    virtual void focus_targets(std::vector<focus_target>& /*out*/) const {}

    virtual void on_create(shell&) {}
    virtual void on_timer(shell&, int /*timer*/) {}
    virtual void on_press(shell&, point) {}
    virtual void on_step(shell&) {}
    // Every live controller hears every answer; the one that opened the dialog knows its identifier.
    virtual void on_dialog(shell&, dialog_answer const&) {}
    virtual void on_draw(canvas&) const {}

    // Frames since creation: the running animation frame of what it draws.
    long age() const { return age_; }

private:
    friend class shell;
    kind kind_;
    std::array<int, 2> timers_{0, 0};         // frames left; 0 is not running
    std::array<long, 2> timer_set_in_{0, 0};  // the frame in which each timer was last set
    long age_ = 0;
    std::uint64_t serial_ = 0;  // told apart from every other controller of the run
    bool alive_ = true;
};

}  // namespace corelyn
