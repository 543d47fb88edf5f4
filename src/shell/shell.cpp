// Runs the handlers of the live controllers frame by frame and applies hand-overs between them.
#include "shell/shell.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>
#include <utility>

#include "shell/canvas.h"
#include "shell/shell_observer.h"

namespace corelyn {

namespace {

// Counted for the whole process, so the buttons of different shells never share a revision.
std::atomic<std::uint64_t> last_buttons_revision{0};

}  // namespace

shell::shell(platform& device, save_store& store, room_table const& rooms, shell_observer* observer)
    : device_(device), store_(store), rooms_(rooms), observer_(observer), random_(device.random_seed())
{
    assert(covers_in_order<room>(rooms.first_screens) && "every room opens with a screen, in enum order");
}

shell::~shell() = default;

template <class Handler>
void shell::run(controller& c, Handler&& handler)
{
    running_.push_back(&c);
    std::forward<Handler>(handler)(c);
    running_.pop_back();
    if (running_.empty()) {
        settle();
    }
}

void shell::adopt(std::unique_ptr<controller> made)
{
    controller& c = *made;
    c.serial_ = ++last_serial_;
    controllers_.push_back(std::move(made));
    buttons_stale_ = true;
    if (observer_ != nullptr) {
        observer_->created(c);
    }
    run(c, [this](controller& self) { self.on_create(*this); });
}

void shell::end(controller& c)
{
    if (!c.alive_) {
        return;
    }
    c.alive_ = false;
    c.timers_ = {0, 0};
    buttons_stale_ = true;
    if (observer_ != nullptr) {
        observer_->destroyed(c);
    }
}

// The app begins in rm_start, and the controllers that live across rooms begin with it.
void shell::launch()
{
    enter(room::rm_start);
    rooms_.create_lasting(*this);
}

void shell::enter(room r)
{
    for (auto const& c : controllers_) {
        if (!c->outlives_rooms()) {
            end(*c);
        }
    }
    room_ = r;
    if (observer_ != nullptr) {
        observer_->room_entered(r);
    }
    rooms_.first_screens[static_cast<std::size_t>(r)].open(*this);
}

// Applies the room change or restart that a finished handler asked for. Entering a room runs
// creation handlers, which may ask for another change, so this repeats until nothing is pending.
void shell::settle()
{
    while (pending_restart_ || pending_room_) {
        if (pending_restart_) {
            pending_restart_ = false;
            pending_room_.reset();
            if (observer_ != nullptr) {
                observer_->restarted();
            }
            for (auto const& c : controllers_) {
                end(*c);
            }
            globals_ = globals{};
            colour_ = colour::black;
            launch();
        } else {
            room const target = *pending_room_;
            pending_room_.reset();
            enter(target);
        }
    }
}

void shell::run_frame(frame_input const& input)
{
    ++frame_;
    pressed_.clear();
    if (!launched_) {
        launched_ = true;
        launch();
    }

    // Each phase serves the controllers alive when it began, so a controller created by a
    // handler gets its first timer tick and its first press in the next frame.
    auto const each_live = [this](auto&& handler) {
        std::size_t const count = controllers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            controller& c = *controllers_[i];
            if (c.alive_) {
                handler(c);
            }
        }
    };

    // A timer counts down from the frame after the one that set it, also where the launch set
    // it before this phase.
    each_live([this](controller& c) {
        for (std::size_t t = 0; t < 2; ++t) {
            if (c.alive_ && c.timers_[t] > 0 && c.timer_set_in_[t] < frame_ && --c.timers_[t] == 0) {
                run(c, [this, t](controller& self) { self.on_timer(*this, static_cast<int>(t)); });
            }
        }
    });
    for (dialog_answer const& answer : input.answers) {
        each_live([this, &answer](controller& c) {
            run(c, [this, &answer](controller& self) { self.on_dialog(*this, answer); });
        });
    }
    for (point const p : input.presses) {
        each_live(
            [this, p](controller& c) { run(c, [this, p](controller& self) { self.on_press(*this, p); }); });
    }
    each_live([this](controller& c) { run(c, [this](controller& self) { self.on_step(*this); }); });
    each_live([](controller& c) { ++c.age_; });

    {
        canvas cv(drawing_, colour_, globals_, store_reader(store_));
        each_live([&cv](controller const& c) { c.on_draw(cv); });
    }

    std::erase_if(controllers_, [](auto const& c) { return !c->alive_; });

    // A screen's buttons are its table's, fixed for its life, so they are gathered again only
    // when a controller came or went.
    if (buttons_stale_) {
        buttons_stale_ = false;
        buttons_.revision = ++last_buttons_revision;
        buttons_.screen = 0;
        buttons_.buttons.clear();
        for (auto const& c : controllers_) {
            std::size_t const before = buttons_.buttons.size();
            c->focus_targets(buttons_.buttons);
            if (buttons_.buttons.size() != before) {
                assert(before == 0 && "one screen shows at a time");
                buttons_.screen = c->serial_;
            }
        }
    }
}

void shell::destroy_self()
{
    assert(!running_.empty() && "destroy_self is called from a handler");
    end(*running_.back());
}

void shell::destroy_all(kind k, std::string_view variant)
{
    for (auto const& c : controllers_) {
        if (c->what() == k && (variant.empty() || c->variant() == variant)) {
            end(*c);
        }
    }
}

void shell::go_to_room(room r)
{
    assert(!running_.empty() && "a room change is asked for by a handler");
    pending_room_ = r;
}

void shell::restart()
{
    assert(!running_.empty() && "a restart is asked for by a handler");
    pending_restart_ = true;
}

void shell::set_timer(int n, int frames)
{
    assert(!running_.empty() && "timers belong to the running controller");
    assert((n == 0 || n == 1) && "each controller has timers 0 and 1");
    assert(frames >= 1 && "a timer runs for at least one frame");
    auto const t = static_cast<std::size_t>(n);
    running_.back()->timers_[t] = frames;
    running_.back()->timer_set_in_[t] = frame_;
}

void shell::play_click() { device_.play(sound::snd_click); }

int shell::choose(int count)
{
    assert(count >= 1 && "a choice needs something to choose from");
    // Rejection sampling keeps the choice uniform and, unlike the standard distributions,
    // the same on every standard library.
    auto const bound = static_cast<std::uint64_t>(count);
    std::uint64_t const range = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    std::uint64_t const limit = range - range % bound;
    std::uint64_t r = 0;
    do {
        r = random_();
    } while (r >= limit);
    return static_cast<int>(r % bound);
}

std::vector<controller const*> shell::live() const
{
    std::vector<controller const*> out;
    for (auto const& c : controllers_) {
        if (c->alive_) {
            out.push_back(c.get());
        }
    }
    return out;
}

}  // namespace corelyn
