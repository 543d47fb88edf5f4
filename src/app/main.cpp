// Wires the core to a platform: the SDL window, or the headless replay driver.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/desktop/reminder_delivery.h"
#include "platform/desktop/store_commands.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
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
    std::optional<std::filesystem::path> data_dir;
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

// Reads the whole script; a signal that ends the run also ends the reading.
std::optional<std::string> read_script(std::string const& name, std::string& text)
{
    int descriptor = STDIN_FILENO;
    if (name != "-") {
        descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return "cannot read " + quoted_excerpt(name) + ": " + std::strerror(errno);
        }
    }
    std::optional<std::string> error;
    char chunk[65536];
    while (!corelyn::replay::exit_signals::caught()) {
        ssize_t const got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read " + quoted_excerpt(name) + ": " + std::strerror(errno);
        }
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (descriptor != STDIN_FILENO) {
        ::close(descriptor);
    }
    return error;
}

// Replay's shot lines draw with the window's own painting on a software surface; the camera
// opens at the first shot, so a script without one never loads fonts or images.
corelyn::replay::screenshot_writer screenshots()
{
    auto camera = std::make_shared<std::unique_ptr<corelyn::screenshot_camera>>();
    return [camera](std::filesystem::path const& file, corelyn::draw_list const& drawing,
                    corelyn::replay::overlays_showing const& shown) -> std::optional<std::string> {
        if (!*camera) {
            std::string error;
            *camera = corelyn::screenshot_camera::open(corelyn::asset_directory(), 1, error);
            if (!*camera) {
                return error;
            }
        }
        corelyn::overlays_showing over;
        if (shown.dialog) {
            over.dialog = corelyn::dialog_showing{shown.dialog->prompt, shown.dialog->preset};
        }
        over.focus = shown.focus;
        return (*camera)->shoot(file, drawing, over);
    };
}

int replay(options const& opts)
{
    using corelyn::replay::exit_signals;
    exit_signals const signals;
    std::string text;
    if (auto const error = read_script(*opts.replay, text)) {
        std::cerr << "replay: " << *error << '\n';
        return 2;
    }
    int code = 0;
    int trace_error = 0;
    if (!exit_signals::caught()) {
        // The scratch directory lives in this block, so it is gone before the process ends by a signal.
        std::optional<corelyn::temporary_directory> scratch;
        std::filesystem::path dir;
        if (opts.data_dir) {
            dir = *opts.data_dir;
        } else {
            scratch.emplace("corelyn-replay-");
            dir = scratch->path();
            if (dir.empty()) {
                std::cerr << "replay: cannot create a temporary directory\n";
                return 1;
            }
        }
        corelyn::replay::descriptor_output output(STDOUT_FILENO);
        std::ostream trace(&output);
        code = corelyn::replay::run_script(
            text, dir, trace, std::cerr, [] { return exit_signals::caught() != 0; }, screenshots());
        trace.flush();
        trace_error = output.error();
    }
    if (int const signal = exit_signals::caught()) {
        exit_signals::end_by(signal);
    }
    // Whoever read the trace has gone (head -1, say): end as a write to a closed pipe ends, quietly.
    if (trace_error == EPIPE) {
        exit_signals::end_by(SIGPIPE);
    }
    if (trace_error != 0) {
        std::cerr << "replay: cannot write the trace: " << std::strerror(trace_error) << '\n';
        return 1;
    }
    return code;
}

// Parses the command line into opts; returns the exit code of a mistake in it.
std::optional<int> parse_options(std::vector<std::string_view> const& args, options& opts)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view const arg = args[i];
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
            if (i + 1 >= args.size() || (args[i + 1].starts_with('-') && args[i + 1] != "-")) {
                return usage_error(std::string(arg) + " needs a file");
            }
            if (opts.store) {
                return usage_error(std::string(arg) + " cannot join another store command");
            }
            opts.store = command;
            opts.store_file = args[++i];
        } else if (arg == "--data-dir" || arg == "--replay") {
            bool const is_data_dir = arg == "--data-dir";
            // A value that looks like an option is one: "--replay --data-dir X" lacks its file. A
            // file whose name starts with '-' can be named as ./-name.
            if (i + 1 >= args.size() || (args[i + 1].starts_with('-') && args[i + 1] != "-")) {
                return usage_error(std::string(arg) + (is_data_dir ? " needs a directory" : " needs a file"));
            }
            if (is_data_dir ? opts.data_dir.has_value() : opts.replay.has_value()) {
                return usage_error(std::string(arg) + " is given twice");
            }
            std::string const value(args[++i]);
            if (is_data_dir) {
                opts.data_dir = value;
            } else {
                opts.replay = value;
            }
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

    std::optional<std::filesystem::path> data_dir = opts.data_dir;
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
    return opts.replay ? replay(opts) : corelyn::run_window(*data_dir);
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
