// Reads the save file and the files named on the command line for the backup and export tools.
#include "app/store_commands.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "backup/backup.h"
#include "backup/transfer.h"
#include "core/quoted_text.h"
#include "store/file_replace.h"
#include "store/ini_text.h"
#include "store/save_store.h"

namespace corelyn {

namespace {

constexpr std::string_view standard_stream = "-";

// A file name in a message, quoted and cut as replay messages quote text, so that a name holding
// control characters or megabytes cannot write to the terminal.
std::string named(std::string_view file) { return quoted_excerpt(file); }

struct named_command {
    std::string_view option;
    store_command command;
};

constexpr std::array commands{
    named_command{"--export", store_command::export_backup},
    named_command{"--import", store_command::import_backup},
    named_command{"--export-csv", store_command::export_csv},
    named_command{"--export-chart", store_command::export_chart},
};

// Why a file could not be read: what is in its place where that is the cause, else the system's
// reason (the errno of the failed call).
std::string read_failure(std::filesystem::path const& path, int error)
{
    std::error_code ec;
    std::filesystem::file_status const status = std::filesystem::status(path, ec);
    if (!ec) {
        if (std::filesystem::is_directory(status)) {
            return std::strerror(EISDIR);
        }
        if (!std::filesystem::is_regular_file(status)) {
            return "not a regular file";
        }
        if (std::filesystem::file_size(path, ec) > static_cast<std::uintmax_t>(largest_file_read) && !ec) {
            return "larger than " + std::to_string(largest_file_read >> 20) + " MiB, which no save file is";
        }
    }
    return std::strerror(error != 0 ? error : EIO);
}

// The store's document: a missing file is an empty store, one that cannot be read is nothing, with
// error set to why.
std::optional<ini_document> read_store(file_system& files, std::filesystem::path const& path, std::string& error)
{
    errno = 0;
    std::optional<file_stamp> const stamp = files.stat(path);
    if (stamp && !stamp->exists) {
        return ini_document{};
    }
    std::optional<std::string> text;
    if (stamp) {
        text = read_file(files, path);
    }
    if (!text) {
        error = read_failure(path, errno);
        return std::nullopt;
    }
    return parse_ini(std::move(*text));
}

// Writes an export whole or not at all, so an interrupted export never leaves half a backup
// over a good one.
int write_output(file_system& files, std::filesystem::path const& store_file, std::string const& file,
                 std::function<bool(piece_sink const&)> const& produce, command_streams streams)
{
    if (file == standard_stream) {
        produce([&streams](std::string_view piece) {
            streams.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            return static_cast<bool>(streams.out);
        });
        streams.out.flush();
        if (!streams.out) {
            streams.err << "corelyn: cannot write to standard output\n";
            return 1;
        }
        return 0;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(file, store_file, ec)) {
        streams.err << "corelyn: " << named(file) << " is the save file itself; choose another file\n";
        return 1;
    }
    if (std::error_code const error = write_file_with(files, file, produce, file_use::document)) {
        streams.err << "corelyn: cannot write " << named(file) << ": " << error.message() << '\n';
        return 1;
    }
    return 0;
}

// The backup's text, at most one byte past the largest backup, or nothing, with error set to why,
// if it cannot be read. A pipe (a process substitution, say) is read as well as a file.
std::optional<std::string> read_input(std::string const& file, std::istream& in, std::string& error)
{
    std::ifstream opened;
    std::istream* source = &in;
    if (file != standard_stream) {
        std::error_code ec;
        // A directory opens as a stream that only ever ends.
        if (std::filesystem::is_directory(file, ec)) {
            error = std::strerror(EISDIR);
            return std::nullopt;
        }
        errno = 0;
        opened.open(file, std::ios::binary);
        if (!opened) {
            error = std::strerror(errno != 0 ? errno : EIO);
            return std::nullopt;
        }
        source = &opened;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    while (text.size() <= backup::max_document_bytes &&
           source->read(buffer.data(), buffer.size()).gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(source->gcount()));
    }
    if (source->bad()) {
        error = std::strerror(errno != 0 ? errno : EIO);
        return std::nullopt;
    }
    return text;
}

backup::export_kind export_kind_of(store_command command)
{
    switch (command) {
        case store_command::export_csv: return backup::export_kind::csv;
        case store_command::export_chart: return backup::export_kind::chart;
        case store_command::export_backup:
        case store_command::import_backup: break;
    }
    return backup::export_kind::backup;
}

int import_backup(file_system& files, std::filesystem::path const& store_file, std::string const& file,
                  command_streams streams)
{
    std::string why;
    std::optional<std::string> const text = read_input(file, streams.in, why);
    if (!text) {
        streams.err << "corelyn: cannot read " << named(file) << ": " << why << '\n';
        return 1;
    }
    std::variant<backup::contents, backup::refusal> const restored = backup::check_restore(*text, file);
    if (auto const* refused = std::get_if<backup::refusal>(&restored)) {
        streams.err << refused->message;
        return 2;
    }
    // A window training on the same store meanwhile would write its older values over the restore.
    int const lock = files.lock(store_file.parent_path() / store_lock_name);
    if (lock < 0) {
        streams.err << "corelyn: cannot lock " << named(store_file.string()) << ": " << std::strerror(errno)
                    << "; it is unchanged\n";
        return 1;
    }
    backup::contents const& values = std::get<backup::contents>(restored);
    std::error_code const error = write_file_with(
        files, store_file, [&values](piece_sink const& sink) { return backup::write_ini(values, sink); },
        file_use::app_data);
    files.close(lock);
    if (error) {
        streams.err << "corelyn: cannot replace " << named(store_file.string()) << ": " << error.message()
                    << "; it is unchanged\n";
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<store_command> store_command_named(std::string_view option)
{
    for (named_command const& named : commands) {
        if (named.option == option) {
            return named.command;
        }
    }
    return std::nullopt;
}

bool store_command_writes(store_command command) { return command == store_command::import_backup; }

int run_store_command(store_command command, std::filesystem::path const& data_dir, std::string const& file,
                      command_streams streams)
{
    posix_file_system files;
    std::filesystem::path const store_file = data_dir / store_file_name;
    if (command == store_command::import_backup) {
        return import_backup(files, store_file, file, streams);
    }

    std::string error;
    std::optional<ini_document> const document = read_store(files, store_file, error);
    if (!document) {
        streams.err << "corelyn: cannot read " << named(store_file.string()) << ": " << error << '\n';
        return 1;
    }
    backup::found const found = backup::find(*document);
    streams.err << backup::left_out_report(found.left_out);
    auto const produce = [command, &found](piece_sink const& sink) {
        return backup::write_export(export_kind_of(command), found, sink);
    };
    return write_output(files, store_file, file, produce, streams);
}

}  // namespace corelyn
