// What the store's document holds as a backup's contents, written as a JSON backup or a save file.
#include "backup/backup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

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
    // Every ASCII text is one; a date the app wrote is ASCII.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return true;
    }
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

}  // namespace

found find(ini_document const& document)
{
    found result;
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
            result.singles.*single.member = value;
        }
    }

    // A day's key is the only one of its number in a section, so each section lists a day once.
    auto each_day = [&](std::string_view section_name, auto&& take) {
        document.each_entry(section_name, [&](ini_entry const& entry) {
            std::string reason;
            if (std::optional<double> const day = day_of_key(entry.key, reason)) {
                take(*day, entry);
            } else {
                leave_out(section_name, entry.key, std::move(reason));
            }
        });
    };
    each_day(keys::date.section, [&](double day, ini_entry const& entry) {
        if (!is_json_text(entry.value)) {
            leave_out(keys::date.section, entry.key, "is not UTF-8 text");
        } else if (auto const fault = text_fault(entry.value)) {
            leave_out(keys::date.section, entry.key, "the date " + *fault);
        } else {
            result.dates.emplace_back(day, entry.value);
        }
    });
    each_day(keys::dailytotal.section, [&](double day, ini_entry const& entry) {
        if (std::optional<double> const value = parse_real(entry.value)) {
            result.dailytotals.emplace_back(day, *value);
        } else {
            leave_out(keys::dailytotal.section, entry.key,
                      in_quotes(entry.value) + " is not a number, so it reads as 0");
        }
    });

    // The app writes its days in order, so the sorting is mostly a check.
    auto const sort_by_day = [](auto& list) {
        auto const by_day = [](auto const& x, auto const& y) { return x.first < y.first; };
        if (!std::is_sorted(list.begin(), list.end(), by_day)) {
            std::sort(list.begin(), list.end(), by_day);
        }
    };
    sort_by_day(result.dates);
    sort_by_day(result.dailytotals);

    // Only the first max_days days are kept; the entries of any later day are named.
    std::size_t kept_days = 0;
    std::optional<double> first_beyond;
    result.each_day([&](day_view const& day) {
        if (kept_days == max_days) {
            first_beyond = first_beyond.value_or(day.day);
            leave_out(keys::date.section, day_key(day.day),
                      "lies beyond the " + std::to_string(max_days) + " days a backup holds");
            return;
        }
        ++kept_days;
    });
    if (first_beyond) {
        auto const beyond = [&first_beyond](auto const& entry) { return entry.first >= *first_beyond; };
        std::erase_if(result.dates, beyond);
        std::erase_if(result.dailytotals, beyond);
    }
    return result;
}

collected collect(ini_document const& document)
{
    found const view = find(document);
    collected result;
    result.values = view.singles;
    view.each_day([&result](day_view const& day) {
        result.values.days.push_back(
            {day.day, day.date ? std::optional<std::string>(*day.date) : std::nullopt, day.dailytotal});
    });
    result.left_out = view.left_out;
    return result;
}

found view_of(contents const& values)
{
    found result;
    result.singles = values;
    result.singles.days.clear();
    for (day_entry const& day : values.days) {
        if (day.date) {
            result.dates.emplace_back(day.day, *day.date);
        }
        if (day.dailytotal) {
            result.dailytotals.emplace_back(day.day, *day.dailytotal);
        }
    }
    return result;
}

namespace {

// Writes the backup as the JSON library prints a document with an indent of two, without holding
// the document: numbers as number() makes them, texts escaped as the library escapes them.
class json_writer {
public:
    explicit json_writer(piece_sink const& sink) : sink_(sink) { buffer_.reserve(buffer_size + 256); }

    json_writer& put(std::string_view text)
    {
        buffer_ += text;
        if (buffer_.size() >= buffer_size) {
            flush();
        }
        return *this;
    }
    json_writer& put_number(double value)
    {
        if (value == std::floor(value) && std::fabs(value) <= max_day_number) {
            return put(std::to_string(static_cast<std::int64_t>(value)));
        }
        return put(nlohmann::ordered_json(value).dump());
    }
    json_writer& put_text(std::string_view text)
    {
        // What is not ASCII the library writes itself, as it checked it.
        if (!std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return put(nlohmann::ordered_json(std::string(text)).dump());
        }
        buffer_ += '"';
        for (char const c : text) {
            auto const byte = static_cast<unsigned char>(c);
            switch (c) {
                case '"': buffer_ += "\\\""; break;
                case '\\': buffer_ += "\\\\"; break;
                case '\b': buffer_ += "\\b"; break;
                case '\f': buffer_ += "\\f"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                case '\t': buffer_ += "\\t"; break;
                default:
                    if (byte < 0x20) {
                        std::array<char, 8> escape{};
                        std::snprintf(escape.data(), escape.size(), "\\u%04x", byte);
                        buffer_ += escape.data();
                    } else {
                        buffer_ += c;
                    }
            }
        }
        return put("\"");
    }
    // Hands over what is left; returns whether the sink took everything.
    bool finish()
    {
        flush();
        return ok_;
    }

private:
    static constexpr std::size_t buffer_size = 1 << 16;

    void flush()
    {
        if (ok_ && !buffer_.empty()) {
            ok_ = sink_(buffer_);
        }
        buffer_.clear();
    }

    piece_sink const& sink_;
    std::string buffer_;
    bool ok_ = true;
};

}  // namespace

bool write_json(found const& values, piece_sink const& sink)
{
    json_writer out(sink);
    out.put("{\n  \"format\": ").put_text(format_name).put(",\n  \"version\": ").put_number(format_version);
    for (single_value const& single : singles) {
        if (std::optional<double> const value = values.singles.*single.member) {
            out.put(",\n  ").put_text(single.field).put(": ").put_number(*value);
        }
    }
    out.put(",\n  ").put_text(days_field).put(": [");
    bool first = true;
    values.each_day([&](day_view const& day) {
        out.put(first ? "\n    {\n      " : ",\n    {\n      ");
        first = false;
        out.put_text(day_field).put(": ").put_number(day.day);
        if (day.date) {
            out.put(",\n      ").put_text(date_field).put(": ").put_text(*day.date);
        }
        if (day.dailytotal) {
            out.put(",\n      ").put_text(dailytotal_field).put(": ").put_number(*day.dailytotal);
        }
        out.put("\n    }");
    });
    out.put(first ? "]\n}\n" : "\n  ]\n}\n");
    return out.finish();
}

std::string to_json(contents const& values)
{
    std::string text;
    write_json(view_of(values), [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

bool write_ini(contents const& values, piece_sink const& sink)
{
    constexpr std::size_t piece_size = 1 << 16;
    std::string text;
    bool taken = true;
    bool first_section = true;
    // A section is written only where it has an entry, after a blank line unless it comes first.
    auto const section = [&](std::string_view name, auto const& entries) {
        bool opened = false;
        entries([&](std::string_view key, std::string_view value, bool quoted) {
            if (!opened) {
                text += first_section ? "[" : "\n[";
                text += name;
                text += "]\n";
                opened = true;
                first_section = false;
            }
            append_ini_entry(text, key, value, quoted);
            if (text.size() >= piece_size) {
                taken = taken && sink(text);
                text.clear();
            }
        });
    };
    section(keys::progress.section, [&](auto const& put) {
        for (single_value const& single : singles) {
            if (std::optional<double> const value = values.*single.member) {
                put(single.key, format_real(*value), false);
            }
        }
    });
    section(keys::date.section, [&](auto const& put) {
        for (day_entry const& day : values.days) {
            if (day.date) {
                put(day_key(day.day), *day.date, true);
            }
        }
    });
    section(keys::dailytotal.section, [&](auto const& put) {
        for (day_entry const& day : values.days) {
            if (day.dailytotal) {
                put(day_key(day.day), format_real(*day.dailytotal), false);
            }
        }
    });
    return taken && sink(text);
}

std::string to_ini(contents const& values)
{
    std::string text;
    write_ini(values, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

}  // namespace corelyn::backup
