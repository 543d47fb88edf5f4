// The replay script: one command a line, read whole before anything runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_time.h"
#include "core/focus.h"

namespace corelyn::replay {

// The longest wait a line may ask for: about a year of frames at 30 a second.
inline constexpr std::int64_t most_wait_frames = 1'000'000'000;

struct wait_frames {
    std::int64_t frames;
};
struct press {
    int x;
    int y;
};
struct set_clock {
    date_time at;
};
struct set_platform {
    bool ios;
};
struct set_seed {
    std::uint32_t value;
};
struct dump {};
// Runs one frame in which the oldest open dialog is answered: confirmed with number, or cancelled.
struct answer_dialog {
    bool confirmed;
    double number;
};
// The interstitial status the advertising service reports from now on.
struct set_ad_status {
    std::string status;
};

// Writes a PNG of the last frame as the window would show it.
struct take_shot {
    std::string file;
};

// Runs one frame in which a key goes down: it moves the focus, or presses the focused button.
struct send_key {
    focus_key key;
};

// The key names a script uses, each with what it does; Return and Space both press.
struct key_name {
    std::string_view name;
    focus_key key;
};
inline constexpr std::array<key_name, 8> key_names{{
    {"Tab", focus_key::next},
    {"Shift+Tab", focus_key::previous},
    {"Up", focus_key::up},
    {"Down", focus_key::down},
    {"Left", focus_key::left},
    {"Right", focus_key::right},
    {"Return", focus_key::press},
    {"Space", focus_key::press},
}};

using command = std::variant<wait_frames, press, set_clock, set_platform, set_seed, dump, answer_dialog,
                             set_ad_status, take_shot, send_key>;

// Line numbers are 64-bit: a script is read whole, and nothing bounds its length below 2^31 lines.
struct script_line {
    std::int64_t number;
    command what;
};

struct script_error {
    std::int64_t line;
    std::string message;
};

using script = std::vector<script_line>;

// Visits a command with one lambda per kind of line.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
// Clang before 17 deduces no template arguments for an aggregate without this guide.
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// Blank lines and lines starting with '#' are skipped.
std::variant<script, script_error> parse_script(std::string_view text);

// The command as a script line (without the line break) that parse_script reads back as the same
// command. A clock is written to the whole second and an answer as a whole number.
std::string script_line_text(command const& what);

}  // namespace corelyn::replay
