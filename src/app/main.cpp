// Wires the core to a platform: the SDL window, or the headless replay driver.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/desktop/reminder_delivery.h"
#include "platform/desktop/store_commands.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "platform/sdl/sdl_loop.h"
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

int fail(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n' << usage;
    return 2;
}

std::optional<std::string> read_script(std::string const& name, std::string& text)
{
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
        return std::nullopt;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "cannot read '" + name + "'";
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = std::move(all).str();
    return std::nullopt;
}

int replay(options const& opts)
{
    std::string text;
    if (auto const error = read_script(*opts.replay, text)) {
        std::cerr << "replay: " << *error << '\n';
        return 2;
    }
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
    return corelyn::replay::run_script(text, dir, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv)
{
    options opts;
    std::vector<std::string_view> const args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view const arg = args[i];
        if (arg == "--help" || arg == "-h") {
            opts.help = true;
        } else if (arg == "--version") {
            opts.version = true;
        } else if (arg == "--deliver-reminders") {
            opts.deliver_reminders = true;
        } else if (auto const command = corelyn::store_command_named(arg)) {
            if (i + 1 >= args.size() || opts.store) {
                return fail(std::string(arg) +
                            (opts.store ? " cannot join another store command" : " needs an argument"));
            }
            opts.store = command;
            opts.store_file = args[++i];
        } else if (arg == "--data-dir" || arg == "--replay") {
            if (i + 1 >= args.size()) {
                return fail(std::string(arg) + " needs an argument");
            }
            std::string const value(args[++i]);
            if (arg == "--data-dir") {
                opts.data_dir = value;
            } else {
                opts.replay = value;
            }
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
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
        return fail("--replay, --deliver-reminders and the store commands each run alone");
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
            return fail("cannot use data directory '" + data_dir->string() + "': " + *reason);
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
