// Checks, before anything else runs, that the directory meant for the save store can hold it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corelyn {

// What a run does with the data directory.
enum class directory_use {
    // Only reads what is there (an export): a missing directory holds nothing, and nothing is
    // created, checked for writing or cleared.
    read,
    read_write,
};

// For read_write: creates the directory where it is missing and checks that this process may
// create files in it (a full disk is still usable: the store's writes fail quietly until there is
// room) and that the temporary names of kept_files fit in a path, then removes the temporary files
// that killed runs left of kept_files (the files the app replaces there). Call it at launch, before
// the store writes. Returns the reason where the directory cannot be used.
std::optional<std::string> prepare_data_directory(std::filesystem::path const& directory,
                                                  std::span<std::string_view const> kept_files,
                                                  directory_use use = directory_use::read_write);

}  // namespace corelyn
