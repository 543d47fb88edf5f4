// The replay built to WebAssembly for Node.js: the same script runner as the native app's
// --replay, on the real files through Node, so both builds can be held to the same trace.
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "platform/replay/replay_platform.h"
#include "store/data_directory.h"

namespace {

constexpr std::string_view usage = "usage: corelyn-replay --replay FILE [--data-dir DIR]\n";

using corelyn::replay::quoted_excerpt;

int usage_error(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n' << usage;
    return 2;
}

// Returns the reason for a failure, or nothing once text holds the whole script. The name "-"
// reads standard input to its end.
std::optional<std::string> read_script(std::string const& name, std::string& text)
{
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return std::nullopt;
    }
    std::error_code ec;
    // Checked first because on some systems a directory opens as a stream and only fails when
    // read. With ec the check does not throw; if it fails, the name goes on to the open below,
    // which reports the error.
    if (std::filesystem::is_directory(name, ec)) {
        return "cannot read " + quoted_excerpt(name) + ": " + std::strerror(EISDIR);
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "cannot read " + quoted_excerpt(name) + ": " + std::strerror(errno);
    }
    std::ostringstream whole;
    // An empty file makes this insertion set whole's failbit, which does no harm here: str() still
    // gives the empty text.
    whole << in.rdbuf();
    text = std::move(whole).str();
    return std::nullopt;
}

// Checks all the arguments before touching the disk. Returns 2 for bad arguments, an unusable data
// directory or an unreadable script, 1 where no temporary directory can be made, and otherwise the
// code from run_script.
int run(std::vector<std::string_view> const& args)
{
    std::optional<std::string> script;
    std::optional<std::filesystem::path> data_dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view const arg = args[i];
        if (arg != "--replay" && arg != "--data-dir") {
            return usage_error("unknown option " + quoted_excerpt(arg));
        }
        bool const is_data_dir = arg == "--data-dir";
        // A following option is not taken as the value, so "--replay --data-dir d" reports that
        // --replay needs a file. A lone "-" passes, as it names standard input for the script.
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
        return usage_error("--replay FILE is needed");
    }
    if (data_dir) {
        if (auto const reason = corelyn::prepare_data_directory(*data_dir)) {
            std::cerr << "corelyn: cannot use data directory " << quoted_excerpt(data_dir->string()) << ": "
                      << *reason << '\n';
            return 2;
        }
    }
    std::string text;
    if (auto const error = read_script(*script, text)) {
        std::cerr << "replay: " << *error << '\n';
        return 2;
    }
    // Declared outside the branch below so that the temporary directory's object lives until run
    // returns, after run_script has finished with the path.
    std::optional<corelyn::temporary_directory> scratch;
    std::filesystem::path dir;
    if (data_dir) {
        dir = *data_dir;
    } else {
        scratch.emplace("corelyn-replay-");
        dir = scratch->path();
        if (dir.empty()) {
            std::cerr << "replay: cannot create a temporary directory\n";
            return 1;
        }
    }
    int const code = corelyn::replay::run_script(text, dir, std::cout, std::cerr);
    std::cout.flush();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        // The views point into argv, which lasts as long as the program, so run can keep them
        // without copying.
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (std::exception const& error) {
        std::cerr << "corelyn: " << error.what() << '\n';
        return 1;
    }
}
