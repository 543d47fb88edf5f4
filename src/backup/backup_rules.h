// What a backup holds and may hold: its fields with the store's keys they stand for, and the rules
// a date or a day number must follow, shared by the export and the check of an import.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup.h"
#include "store/keys.h"

namespace corelyn::backup {

// A value of the "save1" section: its field in the backup and its key in the store.
struct single_value {
    std::string_view field;
    std::string_view section;
    std::string_view key;
    std::optional<double> contents::*member;
};

inline constexpr std::array singles{
    single_value{"progress", keys::progress.section, keys::progress.name, &contents::progress},
    single_value{"total", keys::total.section, keys::total.name, &contents::total},
    single_value{"day", keys::day.section, keys::day.name, &contents::day},
    single_value{"nextworkout", keys::nextworkout.section, keys::nextworkout.name, &contents::nextworkout},
    single_value{"firsttime", keys::firsttime.section, keys::firsttime.name, &contents::firsttime},
};

inline constexpr std::string_view days_field = "days";
inline constexpr std::string_view day_field = "day";
inline constexpr std::string_view date_field = "date";
inline constexpr std::string_view dailytotal_field = "dailytotal";

// Why a text cannot be a date of a backup, or nothing if it can. The save file turns control
// characters into blanks, so a date holding one would not read back as the backup has it.
std::optional<std::string> text_fault(std::string_view text);

// Why a number cannot be a day of a backup, or nothing if it can.
std::optional<std::string> day_fault(double day);

// A number as a message shows it: plain decimal, or in exponent form where that would run long.
std::string shown_number(double value);

// A text of the file or the backup as a message shows it: in quotes, cut after 40 bytes.
std::string in_quotes(std::string_view text);

}  // namespace corelyn::backup
