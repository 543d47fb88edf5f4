// Checks, before anything else runs, that the directory meant for the save store can hold it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corelyn {

// Creates the directory where it is missing and proves that a file can be written in it.
// Returns the reason where it cannot be used.
std::optional<std::string> prepare_data_directory(std::filesystem::path const& directory);

}  // namespace corelyn
