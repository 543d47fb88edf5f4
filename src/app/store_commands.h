// The command-line tools on the save store: backing it up, restoring it, exporting its history.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace corelyn {

enum class store_command { export_backup, import_backup, export_csv, export_chart };

// The command an option names ("--export", "--import", "--export-csv", "--export-chart").
std::optional<store_command> store_command_named(std::string_view option);

// Whether the command writes in the data directory; the others only read the save file.
bool store_command_writes(store_command command);

// Where a command reads and writes: file "-" is standard input or output.
struct command_streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Runs the command on "savedata.ini" in data_dir with the file given. Returns the exit code: 0,
// 1 where a file cannot be read or written, 2 where a backup is refused. The save file changes
// only on a successful import, and then in one crash-safe replacement.
int run_store_command(store_command command, std::filesystem::path const& data_dir, std::string const& file,
                      command_streams streams);

}  // namespace corelyn
