// The headless platform behind --replay: a scripted clock and platform test, and a trace of
// everything the app does to the outside world.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "core/platform.h"
#include "core/quoted_text.h"
#include "shell/shell_observer.h"

namespace corelyn::replay {

class replay_platform;

// An integer dialog that has been opened and not yet answered.
struct open_dialog {
    int request;
    std::string prompt;
    int preset;
};

// The social network as a trace: each call is a line.
class replay_social final : public social_network {
public:
    explicit replay_social(replay_platform& trace) : trace_(trace) {}
    void init() override;
    void dialog(std::string_view kind, post_map const& fields) override;

private:
    replay_platform& trace_;
};

// The advertising service as a trace, reporting the interstitial status the script sets.
class replay_ads final : public ad_service {
public:
    explicit replay_ads(replay_platform& trace) : trace_(trace) {}
    void start(std::string_view first_unit, std::string_view second_unit) override;
    void add_banner() override;
    void load_interstitial() override;
    std::string interstitial_status() override { return status_; }
    void show_interstitial() override;

    void set_status(std::string status) { status_ = std::move(status); }

private:
    replay_platform& trace_;
    std::string status_ = "NotReady";
};

// The seed of a replay whose script sets none, so that every run of a script chooses alike.
inline constexpr std::uint32_t default_replay_seed = 5489;

class replay_platform final : public platform, public shell_observer {
public:
    // The clock starts at start_time and advances 1/30 s per frame.
    replay_platform(std::ostream& trace, date_time start_time);

    // Called before each frame runs, with its number.
    void begin_frame(long number) { frame_ = number; }
    // Sets the wall clock as it reads in the next frame.
    void set_clock(date_time at);
    void set_ios(bool ios) { ios_ = ios; }
    // One line per item, in drawing order, marked with the frame that drew them.
    void dump(draw_list const& drawing) const;

    // Starts a trace line: the frame number and a blank.
    std::ostream& line();

    // The answer to the oldest open dialog, which is then no longer open; nothing if none is open.
    std::optional<dialog_answer> answer_oldest(bool confirmed, double number);
    // The dialog a window would show now: the oldest open one.
    std::optional<open_dialog> oldest_open_dialog() const;
    void set_ad_status(std::string status) { ads_.set_status(std::move(status)); }

    void play(sound s) override;
    std::uint32_t random_seed() override { return default_replay_seed; }
    date_time now() override;
    void open_url(std::string_view address) override;
    void keep_screen_on() override;
    bool is_ios() override { return ios_; }
    int open_integer_dialog(std::string_view prompt, int preset) override;
    void schedule(notification const& note) override;
    social_network& social() override { return social_; }
    ad_service& ads() override { return ads_; }

    void room_entered(room r) override;
    void created(controller const& c) override;
    void destroyed(controller const& c) override;
    void restarted() override;

private:
    void name_controller(controller const& c);

    std::ostream& out_;
    long frame_ = 0;
    date_time clock_base_;
    long clock_frame_ = 0;
    bool ios_ = false;
    std::deque<open_dialog> open_dialogs_;
    int last_request_ = 0;
    replay_social social_{*this};
    replay_ads ads_{*this};
};

}  // namespace corelyn::replay
