// What the store's document holds as a backup's contents, written as a JSON backup or a save file.
#include "backup/backup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "backup/backup_rules.h"
#include "core/number_text.h"
#include "store/ini_text.h"
#include "store/keys.h"
#include "store/save_store.h"
#include "training/progress_code.h"

namespace corelyn::backup {

namespace {

// JSON strings must be UTF-8, so a date the file holds in another encoding cannot be backed up as
// it reads. The JSON library tells, by the same rules its parser reads by: where it writes a text
// with what it cannot write replaced and again with that dropped, the two differ only if there was
// something. (Asking it to refuse such a text would throw, which the browser's build cannot catch.)
bool is_json_text(std::string_view text)
{
    nlohmann::json const value = std::string(text);
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) ==
           value.dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore);
}

// The day a key of a day section names, where the app reads it as that day's key.
std::optional<double> day_of_key(std::string_view key, std::string& reason)
{
    std::optional<double> const day = parse_real(key);
    if (!day || day_key(*day) != key) {
        reason = "is not a day number as the app writes one, so the app never reads it";
        return std::nullopt;
    }
    if (auto const fault = day_fault(*day)) {
        reason = "names a day that " + *fault;
        return std::nullopt;
    }
    return day;
}

// Numbers that are whole go into the backup as JSON integers: the same value, and easier to read.
nlohmann::ordered_json number(double value)
{
    if (value == std::floor(value) && std::fabs(value) <= max_day_number) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

}  // namespace

collected collect(ini_document const& document)
{
    collected result;
    auto leave_out = [&result](std::string_view section, std::string_view key, std::string reason) {
        result.left_out.push_back({std::string(section), std::string(key), std::move(reason)});
    };

    for (single_value const& single : singles) {
        std::optional<std::string_view> const text = document.find(single.section, single.key);
        if (!text) {
            continue;
        }
        std::optional<double> const value = parse_real(*text);
        if (!value) {
            leave_out(single.section, single.key,
                      in_quotes(*text) + " is not a number, so it reads as the default");
        } else if (single.member == &contents::progress && !is_valid_code(*value)) {
            leave_out(single.section, single.key, format_real(*value) + " is not a progress code");
        } else {
            result.values.*single.member = value;
        }
    }

    // Keyed by day so that the two sections meet in one ascending list.
    std::map<double, day_entry> days;
    std::vector<ini_section> const sections = document.sections();
    auto each_day = [&](std::string_view section_name, auto&& take) {
        auto const section =
            std::find_if(sections.begin(), sections.end(),
                         [section_name](ini_section const& s) { return s.name == section_name; });
        if (section == sections.end()) {
            return;
        }
        for (ini_entry const& entry : section->entries) {
            std::string reason;
            if (std::optional<double> const day = day_of_key(entry.key, reason)) {
                take(days.try_emplace(*day, day_entry{*day, {}, {}}).first->second, entry);
            } else {
                leave_out(section_name, entry.key, std::move(reason));
            }
        }
    };
    each_day(keys::date.section, [&](day_entry& day, ini_entry const& entry) {
        if (!is_json_text(entry.value)) {
            leave_out(keys::date.section, entry.key, "is not UTF-8 text");
        } else if (auto const fault = text_fault(entry.value)) {
            leave_out(keys::date.section, entry.key, "the date " + *fault);
        } else {
            day.date = std::string(entry.value);
        }
    });
    each_day(keys::dailytotal.section, [&](day_entry& day, ini_entry const& entry) {
        if (std::optional<double> const value = parse_real(entry.value)) {
            day.dailytotal = value;
        } else {
            leave_out(keys::dailytotal.section, entry.key,
                      in_quotes(entry.value) + " is not a number, so it reads as 0");
        }
    });

    for (auto& [number, day] : days) {
        if (!day.date && !day.dailytotal) {
            continue;  // every value under this day was left out above
        }
        if (result.values.days.size() == max_days) {
            leave_out(keys::date.section, day_key(number),
                      "lies beyond the " + std::to_string(max_days) + " days a backup holds");
            continue;
        }
        result.values.days.push_back(std::move(day));
    }
    return result;
}

std::string to_json(contents const& values)
{
    nlohmann::ordered_json document;
    document["format"] = format_name;
    document["version"] = format_version;
    for (single_value const& single : singles) {
        if (std::optional<double> const value = values.*single.member) {
            document[std::string(single.field)] = number(*value);
        }
    }
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (day_entry const& day : values.days) {
        nlohmann::ordered_json entry;
        entry[day_field] = number(day.day);
        if (day.date) {
            entry[date_field] = *day.date;
        }
        if (day.dailytotal) {
            entry[dailytotal_field] = number(*day.dailytotal);
        }
        days.push_back(std::move(entry));
    }
    document[days_field] = std::move(days);
    return document.dump(2) + '\n';
}

std::string to_ini(contents const& values)
{
    ini_document document;
    for (single_value const& single : singles) {
        if (std::optional<double> const value = values.*single.member) {
            document.set(single.section, single.key, format_real(*value), false);
        }
    }
    for (day_entry const& day : values.days) {
        if (day.date) {
            document.set(keys::date.section, day_key(day.day), *day.date, true);
        }
    }
    for (day_entry const& day : values.days) {
        if (day.dailytotal) {
            document.set(keys::dailytotal.section, day_key(day.day), format_real(*day.dailytotal), false);
        }
    }
    return format_ini(document);
}

}  // namespace corelyn::backup
