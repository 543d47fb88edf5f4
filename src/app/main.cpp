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

#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/sdl_screenshot.h"
#include "store/data_directory.h"

namespace {

constexpr std::string_view usage = R"(usage: corelyn [--data-dir DIR]
       corelyn --replay FILE [--data-dir DIR]
       corelyn --help

  --data-dir DIR   keep savedata.ini in DIR (created if missing); by default the app
                   uses its own directory under the user's data directory
  --replay FILE    run headless from the script FILE (- for standard input) and print
                   a trace; without --data-dir it works in a fresh temporary directory
  --help           print this text
)";

struct options {
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::string> replay;
    bool help = false;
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
        return (*camera)->shoot(file, drawing, over);
    };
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
    return corelyn::replay::run_script(text, dir, std::cout, std::cerr, screenshots());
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
    return opts.replay ? replay(opts) : corelyn::run_window(*data_dir);
}
