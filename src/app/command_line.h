// The app's command line: its options, what each asks for, and the mistakes a user can make in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/store_commands.h"

namespace corelyn {

// What the options asked for; each is given at most once.
struct command_line {
    std::optional<std::string> data_dir;
    std::optional<std::string> replay;
    std::optional<store_command> store;
    std::string store_file;
    bool help = false;
    bool version = false;
    bool deliver_reminders = false;
};

// A command line that asks for nothing the app can do, and why, in one line.
struct usage_mistake {
    std::string reason;
};

// The text --help prints.
extern std::string_view const usage_text;

// The line that follows a usage mistake's reason.
inline constexpr std::string_view help_hint = "Try 'corelyn --help' for more information.";

// Reads the arguments after the program's name, as GNU programs do: an option's value follows
// it as the next argument or after '=' in the same one ("--data-dir=DIR"), and "--" ends the
// options. A value in the next argument that starts with '-' (other than "-" alone) is taken as a
// forgotten value, since it is far likelier an option than a file; after '=' the value is taken
// as it stands. The app takes no operands.
std::variant<command_line, usage_mistake> parse_command_line(std::vector<std::string_view> const& args);

}  // namespace corelyn
