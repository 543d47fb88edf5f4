// Parses the command line and hands the run to the window, the replay or a command-line tool.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/default_data_directory.h"
#include "app/store_commands.h"
#include "app/window_module.h"
#include "core/quoted_text.h"
#include "platform/desktop/reminder_delivery.h"
#include "platform/desktop/reminders.h"
#include "store/data_directory.h"
#include "store/save_store.h"

namespace {

using corelyn::quoted_excerpt;

// A mistake in the command line: the reason and where to read how to use it.
int usage_error(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n' << corelyn::help_hint << '\n';
    return 2;
}

// Anything else: the reason alone.
int fail(std::string_view reason)
{
    std::cerr << "corelyn: " << reason << '\n';
    return 2;
}

int run(std::vector<std::string_view> const& args)
{
    auto const parsed = corelyn::parse_command_line(args);
    if (auto const* mistake = std::get_if<corelyn::usage_mistake>(&parsed)) {
        return usage_error(mistake->reason);
    }
    auto const& opts = std::get<corelyn::command_line>(parsed);
    if (opts.help) {
        std::cout << corelyn::usage_text;
        return 0;
    }
    if (opts.version) {
        std::cout << "corelyn " << CORELYN_VERSION << '\n';
        return 0;
    }
    std::optional<std::filesystem::path> data_dir(opts.data_dir);
    if (!data_dir && !opts.replay) {
        data_dir = corelyn::default_data_directory();
        if (!data_dir) {
            return fail("cannot find a data directory: no absolute XDG_DATA_HOME or HOME, and the user "
                        "has no home directory");
        }
    }
    // The reminder timer runs for every user, most of whom have no reminders and perhaps no
    // data directory either; it is not made for them.
    if (opts.deliver_reminders && !corelyn::has_reminder_file(*data_dir)) {
        return 0;
    }
    if (data_dir) {
        constexpr std::string_view kept_files[] = {corelyn::store_file_name, corelyn::reminder_file_name};
        bool const only_reads = opts.store && !corelyn::store_command_writes(*opts.store);
        if (auto const reason = corelyn::prepare_data_directory(
                *data_dir, kept_files, only_reads ? corelyn::directory_use::read : corelyn::directory_use::read_write)) {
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
    return corelyn::run_frames({data_dir, opts.replay});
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
