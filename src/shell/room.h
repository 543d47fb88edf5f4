// The four rooms of the app and their names.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corelyn {

enum class room { rm_start, rm_training, rm_record, rm_setting };

inline constexpr std::array<std::string_view, 4> room_names{"rm_start", "rm_training", "rm_record",
                                                            "rm_setting"};

constexpr std::string_view name_of(room r) { return room_names[static_cast<std::size_t>(r)]; }

}  // namespace corelyn
