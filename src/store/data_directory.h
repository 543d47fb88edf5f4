// Checks, before anything else runs, that the directory meant for the save store can hold it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corelyn {

// Creates the directory where it is missing and checks that this process may create files in it
// (a full disk is still usable: the store's writes fail quietly until there is room), then removes
// the temporary files of killed runs. Call it at launch, before the store writes. Returns the reason
// where the directory cannot be used.
std::optional<std::string> prepare_data_directory(std::filesystem::path const& directory);

}  // namespace corelyn
