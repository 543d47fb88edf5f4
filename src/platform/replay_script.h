// The replay script: one command a line, read whole before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/date_time.h"

namespace corelyn::replay {

struct wait_frames {
    long frames;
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

using command = std::variant<wait_frames, press, set_clock, set_platform, set_seed, dump>;

struct script_line {
    int number;
    command what;
};

struct script_error {
    int line;
    std::string message;
};

using script = std::vector<script_line>;

// Blank lines and lines starting with '#' are skipped.
std::variant<script, script_error> parse_script(std::string_view text);

}  // namespace corelyn::replay
