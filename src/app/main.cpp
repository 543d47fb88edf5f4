// Parses the command line and hands the run to the window, the replay or a command-line tool.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/default_data_directory.h"
#include "app/rooms.h"
#include "app/store_commands.h"
#include "platform/desktop/reminder_delivery.h"
#include "platform/replay/replay_platform.h"
#include "platform/replay/replay_process.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/sdl_screenshot.h"
#include "store/data_directory.h"

namespace {

constexpr std::string_view usage = R"(usage: corelyn [--data-dir DIR]
       corelyn --replay FILE [--data-dir DIR]
       corelyn --export FILE | --import FILE [--data-dir DIR]
       corelyn --export-csv FILE | --export-chart FILE [--data-dir DIR]
       corelyn --deliver-reminders [--data-dir DIR]
       corelyn --help | --version

  --data-dir DIR   keep savedata.ini in DIR (created if missing); by default the app
                   uses its own directory under the user's data directory
  --replay FILE    run headless from the script FILE (- for standard input) and print
                   a trace; without --data-dir it works in a fresh temporary directory
  --export FILE    back up every stored value as JSON to FILE (- for standard output)
  --import FILE    restore a backup from FILE (- for standard input), replacing savedata.ini;
                   a backup with any fault is refused and changes nothing
  --export-csv FILE    write the training history as CSV (day, date, sit-ups)
  --export-chart FILE  draw the training history as an SVG bar chart
  --deliver-reminders  show the reminders that fell due while the app was closed, then exit
  --help           print this text
  --version        print the version
)";

struct options {
    std::optional<std::string> data_dir;
    std::optional<std::string> replay;
    std::optional<corelyn::store_command> store;
    std::string store_file;
    bool help = false;
    bool version = false;
    bool deliver_reminders = false;
};

using corelyn::replay::quoted_excerpt;

// A mistake in the command line: the reason and how to use it.
int usage_error(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n' << usage;
    return 2;
}

// Anything else: the reason alone.
int fail(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n';
    return 2;
}

// The value after the option at i, which it then skips. A value that looks like an option is one:
// "--replay --data-dir X" lacks its file; a file whose name starts with '-' is named as ./-name.
std::optional<std::string> value_after(std::vector<std::string_view> const& args, std::size_t& i)
{
    if (i + 1 >= args.size() || (args[i + 1].starts_with('-') && args[i + 1] != "-")) {
        return std::nullopt;
    }
    return std::string(args[++i]);
}

// Parses the command line into opts; returns the exit code of a mistake in it.
std::optional<int> parse_options(std::vector<std::string_view> const& args, options& opts)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string const arg(args[i]);
        if (arg == "--help" || arg == "-h") {
            if (opts.help) {
                return usage_error("--help is given twice");
            }
            opts.help = true;
        } else if (arg == "--version") {
            opts.version = true;
        } else if (arg == "--deliver-reminders") {
            opts.deliver_reminders = true;
        } else if (auto const command = corelyn::store_command_named(arg)) {
            auto file = value_after(args, i);
            if (!file) {
                return usage_error(arg + " needs a file");
            }
            if (opts.store) {
                return usage_error(arg + " cannot join another store command");
            }
            opts.store = command;
            opts.store_file = std::move(*file);
        } else if (arg == "--data-dir" || arg == "--replay") {
            bool const is_data_dir = arg == "--data-dir";
            auto const value = value_after(args, i);
            if (!value) {
                return usage_error(arg + (is_data_dir ? " needs a directory" : " needs a file"));
            }
            if (is_data_dir ? opts.data_dir.has_value() : opts.replay.has_value()) {
                return usage_error(arg + " is given twice");
            }
            (is_data_dir ? opts.data_dir : opts.replay) = *value;
        } else {
            return usage_error("unknown option " + quoted_excerpt(arg));
        }
    }
    return std::nullopt;
}

int run(std::vector<std::string_view> const& args)
{
    options opts;
    if (auto const mistake = parse_options(args, opts)) {
        return *mistake;
    }
    if (opts.help) {
        std::cout << usage;
        return 0;
    }
    if (opts.version) {
        std::cout << "corelyn " << CORELYN_VERSION << '\n';
        return 0;
    }
    if ((opts.store ? 1 : 0) + (opts.replay ? 1 : 0) + (opts.deliver_reminders ? 1 : 0) > 1) {
        return usage_error("--replay, --deliver-reminders and the store commands each run alone");
    }

    std::optional<std::filesystem::path> data_dir(opts.data_dir);
    if (!data_dir && !opts.replay) {
        std::string error;
        data_dir = corelyn::default_data_directory(error);
        if (!data_dir) {
            return fail("cannot find a data directory: " + error);
        }
    }
    if (data_dir) {
        if (auto const reason = corelyn::prepare_data_directory(*data_dir)) {
            return fail("cannot use data directory " + quoted_excerpt(data_dir->string()) + ": " + *reason);
        }
    }
    if (opts.deliver_reminders) {
        return corelyn::run_reminder_delivery(*data_dir);
    }
    if (opts.store) {
        return corelyn::run_store_command(*opts.store, *data_dir, opts.store_file,
                                          {std::cin, std::cout, std::cerr});
    }
    if (opts.replay) {
        // Replay's shot lines draw with the window's own painting on a software surface.
        return corelyn::replay::run_replay(*opts.replay, data_dir, corelyn::app_rooms,
                                           corelyn::screenshots_from(corelyn::asset_directory()));
    }
    return corelyn::run_window(*data_dir, corelyn::app_rooms);
}

}  // namespace

int main(int argc, char** argv)
{
    // Catching here unwinds every scope, so a temporary directory goes even on an unexpected error.
    try {
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (std::exception const& error) {
        std::cerr << "corelyn: " << error.what() << '\n';
        return 1;
    }
}
