// The replay for Node.js: the native app's --replay on the same rooms, built to WebAssembly and run
// on the real files through Node, so that both builds can be held to the same trace.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rooms.h"
#include "core/quoted_text.h"
#include "platform/replay/replay_process.h"
#include "store/data_directory.h"
#include "store/save_store.h"

namespace {

constexpr std::string_view usage = "usage: corelyn-replay.js --replay FILE [--data-dir DIR]\n";

using corelyn::quoted_excerpt;

int usage_error(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n' << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> const args(argv + 1, argv + argc);
    std::optional<std::string> script;
    std::optional<std::filesystem::path> data_dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view const arg = args[i];
        if (arg != "--replay" && arg != "--data-dir") {
            return usage_error("unknown option " + quoted_excerpt(arg));
        }
        bool const is_data_dir = arg == "--data-dir";
        // As the native app reads them: a value that looks like an option is one.
        if (i + 1 >= args.size() || (args[i + 1].starts_with('-') && args[i + 1] != "-")) {
            return usage_error(std::string(arg) + (is_data_dir ? " needs a directory" : " needs a file"));
        }
        if (is_data_dir ? data_dir.has_value() : script.has_value()) {
            return usage_error(std::string(arg) + " is given twice");
        }
        std::string const value(args[++i]);
        if (is_data_dir) {
            data_dir = value;
        } else {
            script = value;
        }
    }
    if (!script) {
        return usage_error("--replay needs a file");
    }
    if (data_dir) {
        constexpr std::string_view kept_files[] = {corelyn::store_file_name};
        if (auto const reason = corelyn::prepare_data_directory(*data_dir, kept_files)) {
            std::cerr << "corelyn: cannot use data directory " << quoted_excerpt(data_dir->string()) << ": "
                      << *reason << '\n';
            return 2;
        }
    }
    // Shot lines write nothing: the pictures are the window's business.
    return corelyn::replay::run_replay(*script, data_dir, corelyn::app_rooms, {});
}
