// Reads the save file and the files named on the command line for the backup and export tools.
#include "app/store_commands.h"

#include <array>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>
#include <variant>

#include "backup/backup.h"
#include "backup/history_export.h"
#include "store/file_replace.h"
#include "store/ini_text.h"
#include "store/save_store.h"

namespace corelyn {

namespace {

constexpr std::string_view standard_stream = "-";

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

// The store's document: a missing file is an empty store, one that cannot be read is nothing.
std::optional<ini_document> read_store(file_system& files, std::filesystem::path const& path)
{
    std::optional<file_stamp> const stamp = files.stat(path);
    if (!stamp) {
        return std::nullopt;
    }
    if (!stamp->exists) {
        return ini_document{};
    }
    std::optional<std::string> text = read_file(files, path);
    if (!text) {
        return std::nullopt;
    }
    return parse_ini(std::move(*text));
}

// Writes an export whole or not at all, so an interrupted export never leaves half a backup
// over a good one.
int write_output(file_system& files, std::filesystem::path const& store_file, std::string const& file,
                 std::string const& text, command_streams streams)
{
    if (file == standard_stream) {
        streams.out << text;
        streams.out.flush();
        if (!streams.out) {
            streams.err << "corelyn: cannot write to standard output\n";
            return 1;
        }
        return 0;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(file, store_file, ec)) {
        streams.err << "corelyn: " << file << " is the save file itself; choose another file\n";
        return 1;
    }
    if (!replace_file(files, file, text)) {
        streams.err << "corelyn: cannot write " << file << '\n';
        return 1;
    }
    return 0;
}

// The backup's text, at most one byte past the largest backup, or nothing if it cannot be read.
std::optional<std::string> read_input(std::string const& file, std::istream& in)
{
    std::ifstream opened;
    std::istream* source = &in;
    if (file != standard_stream) {
        opened.open(file, std::ios::binary);
        if (!opened) {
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
        return std::nullopt;
    }
    return text;
}

int import_backup(file_system& files, std::filesystem::path const& store_file, std::string const& file,
                  command_streams streams)
{
    std::optional<std::string> const text = read_input(file, streams.in);
    if (!text) {
        streams.err << "corelyn: cannot read " << file << '\n';
        return 1;
    }
    if (text->size() > backup::max_document_bytes) {
        streams.err << "corelyn: " << file << ": is larger than "
                    << backup::max_document_bytes / (1024 * 1024)
                    << " MiB, which no backup is; the save file is unchanged\n";
        return 2;
    }
    std::variant<backup::contents, backup::problem> const read = backup::from_json(*text);
    if (auto const* wrong = std::get_if<backup::problem>(&read)) {
        streams.err << "corelyn: " << file << ": line " << wrong->line << ": ";
        if (!wrong->field.empty()) {
            streams.err << wrong->field << ": ";
        }
        streams.err << wrong->reason << "; the save file is unchanged\n";
        return 2;
    }
    if (!replace_file(files, store_file, backup::to_ini(std::get<backup::contents>(read)))) {
        streams.err << "corelyn: cannot replace " << store_file.string() << "; it is unchanged\n";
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

int run_store_command(store_command command, std::filesystem::path const& data_dir, std::string const& file,
                      command_streams streams)
{
    posix_file_system files;
    std::filesystem::path const store_file = data_dir / store_file_name;
    if (command == store_command::import_backup) {
        return import_backup(files, store_file, file, streams);
    }

    std::optional<ini_document> const document = read_store(files, store_file);
    if (!document) {
        streams.err << "corelyn: cannot read " << store_file.string() << '\n';
        return 1;
    }
    backup::collected const found = backup::collect(*document);
    for (backup::omitted const& entry : found.left_out) {
        streams.err << "corelyn: left out [" << entry.section << "] " << entry.key << ": " << entry.reason
                    << '\n';
    }
    std::string text;
    switch (command) {
        case store_command::export_backup: text = backup::to_json(found.values); break;
        case store_command::export_csv: text = history::to_csv(history::rows(found.values)); break;
        case store_command::export_chart: text = history::to_svg(history::rows(found.values)); break;
        case store_command::import_backup: break;
    }
    return write_output(files, store_file, file, text, streams);
}

}  // namespace corelyn
