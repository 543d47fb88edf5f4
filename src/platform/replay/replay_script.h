// The replay script: one command a line, read whole before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_time.h"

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

using command = std::variant<wait_frames, press, set_clock, set_platform, set_seed, dump, answer_dialog,
                             set_ad_status, take_shot>;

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

// Blank lines and lines starting with '#' are skipped.
std::variant<script, script_error> parse_script(std::string_view text);

}  // namespace corelyn::replay
