// Wires the core to a platform: the SDL window, or the headless replay driver.
#include <SDL.h>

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

#include "platform/replay_driver.h"
#include "platform/sdl_platform.h"
#include "shell/shell.h"
#include "store/data_directory.h"
#include "store/save_store.h"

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

// A directory of its own for a replay, removed with everything in it at exit.
class temporary_directory {
public:
    temporary_directory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corelyn-replay-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            path_ = name.data();
        }
    }
    temporary_directory(temporary_directory const&) = delete;
    temporary_directory& operator=(temporary_directory const&) = delete;
    ~temporary_directory()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    std::filesystem::path const& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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
    std::optional<temporary_directory> scratch;
    std::filesystem::path dir;
    if (opts.data_dir) {
        dir = *opts.data_dir;
    } else {
        scratch.emplace();
        dir = scratch->path();
        if (dir.empty()) {
            std::cerr << "replay: cannot create a temporary directory\n";
            return 1;
        }
    }
    return corelyn::replay::run_script(text, dir, std::cout, std::cerr);
}

std::filesystem::path asset_directory()
{
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path beside = std::filesystem::path(base) / "assets";
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::is_directory(beside, ec)) {
            return beside;
        }
    }
    return CORELYN_ASSET_DIR;
}

int run_window(std::filesystem::path const& data_dir)
{
    std::string error;
    auto device = corelyn::sdl_platform::create(asset_directory(), error);
    if (!device) {
        std::cerr << "corelyn: " << error << '\n';
        return 1;
    }
    corelyn::save_store store(data_dir);
    corelyn::shell app(*device, store);
    corelyn::frame_input input;
    while (device->poll(input)) {
        app.run_frame(input);
        device->present(app.drawing());
        input.presses.clear();
        device->wait_for_next_frame();
    }
    return 0;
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
        char* pref = SDL_GetPrefPath("corelyn", "dud-azevazo");
        if (pref == nullptr) {
            return fail(std::string("cannot find a data directory: ") + SDL_GetError());
        }
        data_dir = pref;
        SDL_free(pref);
    }
    if (data_dir) {
        if (auto const reason = corelyn::prepare_data_directory(*data_dir)) {
            return fail("cannot use data directory '" + data_dir->string() + "': " + *reason);
        }
    }
    return opts.replay ? replay(opts) : run_window(*data_dir);
}
