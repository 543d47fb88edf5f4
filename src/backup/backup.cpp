// Turns the store's document into a JSON backup and back, checking every field of a backup first.
#include "backup/backup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <span>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/number_text.h"
#include "store/ini_text.h"
#include "store/keys.h"
#include "store/save_store.h"
#include "training/progress_code.h"

namespace corelyn::backup {

namespace {

// A value of the "save1" section: its field in the backup and its key in the store.
struct single_value {
    std::string_view field;
    std::string_view section;
    std::string_view key;
    std::optional<double> contents::*member;
};

constexpr std::array singles{
    single_value{"progress", keys::progress.section, keys::progress.name, &contents::progress},
    single_value{"total", keys::total.section, keys::total.name, &contents::total},
    single_value{"day", keys::day.section, keys::day.name, &contents::day},
    single_value{"nextworkout", keys::nextworkout.section, keys::nextworkout.name, &contents::nextworkout},
    single_value{"firsttime", keys::firsttime.section, keys::firsttime.name, &contents::firsttime},
};

constexpr std::string_view days_field = "days";
constexpr std::string_view day_field = "day";
constexpr std::string_view date_field = "date";
constexpr std::string_view dailytotal_field = "dailytotal";

// JSON strings must be UTF-8, so a date the file holds in another encoding cannot be backed up
// as it reads; the same rules as the JSON parser's: no overlong forms, surrogates or values past
// U+10FFFF.
bool is_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, point = lead & 0x1Fu, smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, point = lead & 0x0Fu, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, point = lead & 0x07u, smallest = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            point = (point << 6u) | (next & 0x3Fu);
        }
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Why a text cannot be a date of a backup, or nothing if it can. The save file turns control
// characters into blanks, so a date holding one would not read back as the backup has it.
std::optional<std::string> text_fault(std::string_view text)
{
    if (text.size() > max_text_bytes) {
        return "is longer than " + std::to_string(max_text_bytes) + " bytes";
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return "holds a line break";
    }
    if (std::any_of(text.begin(), text.end(), [](char c) {
            auto const byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        return "holds a control character";
    }
    return std::nullopt;
}

// Why a number cannot be a day of a backup, or nothing if it can.
std::optional<std::string> day_fault(double day)
{
    if (day < 0) {
        return "is negative; training days are numbered from 0";
    }
    if (day != std::floor(day)) {
        return "is not a whole number";
    }
    if (day > max_day_number) {
        return "is larger than " + format_real(max_day_number);
    }
    return std::nullopt;
}

// A number as a message shows it: plain decimal, or in exponent form where that would run long.
std::string shown_number(double value)
{
    if (std::fabs(value) < 1e15) {
        return format_real(value);
    }
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%g", value);
    return buffer.data();
}

std::string in_quotes(std::string_view text)
{
    constexpr std::size_t shown = 40;
    std::string result = "\"";
    result += text.substr(0, shown);
    result += text.size() > shown ? "...\"" : "\"";
    return result;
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

// The exact decimal digits of a whole number.
std::string exact_text(double whole)
{
    std::array<char, 320> buffer{};
    auto const [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole, std::chars_format::fixed, 0);
    return error == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

// Whether a JSON number's text is exactly value. A fraction is held as the nearest real number, as
// in every program. Up to 2^53, where a real number holds every whole number, a whole one must be
// held exactly, or a day or a count would silently become another (9007199254740993 would read as
// 9007199254740992, 2.00000000000000000001 as 2); past it a number is the nearest real number, as
// the exports write such values.
bool holds_exactly(std::string_view literal, double value)
{
    if (value != std::floor(value) || std::fabs(value) > max_day_number) {
        return true;
    }
    std::string digits;
    long exponent = 0;
    bool past_point = false;
    std::size_t i = literal.starts_with('-') ? 1 : 0;
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        if (literal[i] == '.') {
            past_point = true;
            continue;
        }
        digits += literal[i];
        exponent -= past_point ? 1 : 0;
    }
    if (i < literal.size()) {
        long written = 0;
        std::string_view power = literal.substr(i + 1);
        power.remove_prefix(power.starts_with('+') ? 1 : 0);
        auto const [end, error] = std::from_chars(power.data(), power.data() + power.size(), written);
        if (error != std::errc{} || std::labs(written) > 100'000) {
            return false;
        }
        exponent += written;
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) {
        return value == 0;
    }
    // Digits past the point must all be zeros; the rest, with the zeros the exponent adds, is the number.
    while (exponent < 0 && !digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0) {
        return false;
    }
    digits.append(static_cast<std::size_t>(exponent), '0');
    return exact_text(std::fabs(value)) == digits;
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
        if (!is_utf8(entry.value)) {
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

namespace {

enum class field_kind { text, number, list };

struct field {
    std::string_view name;
    field_kind kind;
    bool required;
};

// The fields of the backup document and of one day, in the order to_json writes them.
constexpr std::array top_fields{
    field{"format", field_kind::text, true},       field{"version", field_kind::number, true},
    field{"progress", field_kind::number, false},  field{"total", field_kind::number, false},
    field{"day", field_kind::number, false},       field{"nextworkout", field_kind::number, false},
    field{"firsttime", field_kind::number, false}, field{days_field, field_kind::list, false},
};
constexpr std::array day_fields{
    field{day_field, field_kind::number, true},
    field{date_field, field_kind::text, false},
    field{dailytotal_field, field_kind::number, false},
};
static_assert(top_fields.size() <= 32 && day_fields.size() <= 32, "fields seen are kept in a bit set");

std::string_view kind_text(field_kind kind)
{
    switch (kind) {
        case field_kind::text: return "must be a text in double quotes";
        case field_kind::number: return "must be a number";
        case field_kind::list: return "must be a list in square brackets";
    }
    return {};
}

// Hands the JSON parser one character at a time and keeps how far it has read, so that each
// parse event can be placed on its line: the parser reports positions only for syntax errors.
class tracking_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = char const*;
    using reference = char const&;

    tracking_iterator() = default;
    tracking_iterator(char const* at, char const** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    tracking_iterator& operator++()
    {
        ++at_;
        *furthest_ = std::max(*furthest_, at_);
        return *this;
    }
    tracking_iterator operator++(int)
    {
        tracking_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(tracking_iterator const& other) const { return at_ == other.at_; }

private:
    char const* at_ = nullptr;
    char const** furthest_ = nullptr;
};

// Checks the document event by event as the parser reads it, building the contents as it goes,
// and stops at the first fault with the line it lies on.
class backup_reader {
public:
    using json = nlohmann::json;

    explicit backup_reader(std::string_view text) : text_(text), furthest_(text.data()) {}

    std::variant<contents, problem> read()
    {
        tracking_iterator const first(text_.data(), &furthest_);
        tracking_iterator const last(text_.data() + text_.size(), &furthest_);
        bool const parsed = json::sax_parse(first, last, this);
        if (!parsed || found_) {
            return found_.value_or(problem{1, {}, "is not a backup"});
        }
        std::sort(values_.days.begin(), values_.days.end(),
                  [](day_entry const& a, day_entry const& b) { return a.day < b.day; });
        return std::move(values_);
    }

    // The parser's events.
    bool null() { return value(std::nullopt, nullptr, false); }
    bool boolean(bool) { return value(std::nullopt, nullptr, false); }
    bool number_integer(json::number_integer_t n)
    {
        return value(static_cast<double>(n), nullptr, true, std::to_string(n));
    }
    bool number_unsigned(json::number_unsigned_t n)
    {
        return value(static_cast<double>(n), nullptr, true, std::to_string(n));
    }
    bool number_float(json::number_float_t n, json::string_t const& literal)
    {
        return value(n, nullptr, true, literal);
    }
    bool string(json::string_t& text) { return value(std::nullopt, &text, false); }
    bool binary(json::binary_t&) { return value(std::nullopt, nullptr, false); }

    bool start_object(std::size_t)
    {
        switch (place_) {
            case place::before: place_ = place::top; return true;
            case place::days:
                if (days_read_ == max_days) {
                    return fail(day_path(), "is one day more than the " + std::to_string(max_days) +
                                                " a backup may hold");
                }
                place_ = place::day;
                day_ = {};
                day_seen_ = 0;
                return true;
            default: return wrong_kind(false);
        }
    }

    bool key(json::string_t& name)
    {
        bool const in_day = place_ == place::day;
        auto const& fields = in_day ? std::span<field const>(day_fields) : std::span<field const>(top_fields);
        auto const found =
            std::find_if(fields.begin(), fields.end(), [&name](field const& f) { return f.name == name; });
        if (found == fields.end()) {
            return fail(in_day ? day_path() : "", in_quotes(name) + " is not a field of a backup");
        }
        field_ = static_cast<std::size_t>(found - fields.begin());
        std::uint32_t& seen = in_day ? day_seen_ : top_seen_;
        std::uint32_t const bit = 1u << field_;
        if ((seen & bit) != 0) {
            return fail(path(), "appears twice");
        }
        seen |= bit;
        return true;
    }

    bool end_object()
    {
        if (place_ == place::day) {
            if ((day_seen_ & 1u) == 0) {
                return fail(day_path(), "has no day");
            }
            if (!days_seen_.insert(day_.day).second) {
                return fail(day_path() + "." + std::string(day_field),
                            "day " + shown_number(day_.day) + " appears twice");
            }
            // A day with neither value stores nothing, and so is no part of the contents.
            if (day_.date || day_.dailytotal) {
                values_.days.push_back(std::move(day_));
            }
            ++days_read_;
            place_ = place::days;
            return true;
        }
        for (std::size_t i = 0; i < top_fields.size(); ++i) {
            if (top_fields[i].required && (top_seen_ & (1u << i)) == 0) {
                return fail(std::string(top_fields[i].name), "is missing");
            }
        }
        place_ = place::after;
        return true;
    }

    bool start_array(std::size_t)
    {
        if (place_ == place::top && top_fields[field_].kind == field_kind::list) {
            place_ = place::days;
            return true;
        }
        return wrong_kind(false);
    }

    bool end_array()
    {
        place_ = place::top;
        return true;
    }

    bool parse_error(std::size_t position, std::string const&, nlohmann::detail::exception const& error)
    {
        std::size_t const line = line_before(text_.data() + std::min(position, text_.size()));
        constexpr int number_overflow = 406;
        if (error.id == number_overflow && (place_ == place::top || place_ == place::day)) {
            found_ = problem{line, path(), "is too large"};
            return false;
        }
        // The parser's text starts with its own name and position; the line is given separately.
        std::string_view reason = error.what();
        if (std::size_t const column = reason.find(", column "); column != std::string_view::npos) {
            reason.remove_prefix(std::min(reason.size(), reason.find(": ", column) + 2));
        } else if (reason.starts_with('[')) {
            reason.remove_prefix(std::min(reason.size(), reason.find("] ") + 2));
        }
        found_ = problem{line, {}, "is not JSON: " + std::string(reason)};
        return false;
    }

private:
    enum class place { before, top, days, day, after };

    [[nodiscard]] std::size_t line_before(char const* end) const
    {
        return 1 + static_cast<std::size_t>(std::count(text_.data(), end, '\n'));
    }

    // The line of the token just read. After a number the parser has read one character past
    // it to see where it ends.
    [[nodiscard]] std::size_t token_line(bool after_number) const
    {
        char const* last = furthest_;
        if (after_number && last != text_.data()) {
            char const c = last[-1];
            bool const in_number =
                (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
            if (!in_number) {
                --last;
            }
        }
        return line_before(last == text_.data() ? last : last - 1);
    }

    bool fail(std::string field_path, std::string reason, bool after_number = false)
    {
        found_ = problem{token_line(after_number), std::move(field_path), std::move(reason)};
        return false;
    }

    [[nodiscard]] std::string day_path() const
    {
        return std::string(days_field) + "[" + std::to_string(days_read_) + "]";
    }

    [[nodiscard]] std::string path() const
    {
        if (place_ == place::day) {
            return day_path() + "." + std::string(day_fields[field_].name);
        }
        return std::string(top_fields[field_].name);
    }

    bool wrong_kind(bool after_number)
    {
        switch (place_) {
            case place::top:
                return fail(path(), std::string(kind_text(top_fields[field_].kind)), after_number);
            case place::day:
                return fail(path(), std::string(kind_text(day_fields[field_].kind)), after_number);
            case place::days: return fail(day_path(), "must be a day in braces", after_number);
            default: return fail("", "must be a JSON object in braces", after_number);
        }
    }

    // A value of any kind: a number (with its text as the document writes it), a text (text set) or
    // anything else (neither).
    bool value(std::optional<double> number, std::string const* text, bool after_number,
               std::string_view literal = {})
    {
        field_kind const wanted = place_ == place::top   ? top_fields[field_].kind
                                  : place_ == place::day ? day_fields[field_].kind
                                                         : field_kind::list;
        bool const fits = (wanted == field_kind::number && number) || (wanted == field_kind::text && text);
        if (place_ == place::days || place_ == place::before || !fits) {
            return wrong_kind(after_number);
        }
        if (number && !holds_exactly(literal, *number)) {
            constexpr std::size_t shown = 40;
            std::string const cut =
                std::string(literal.substr(0, shown)) + (literal.size() > shown ? "..." : "");
            return fail(path(), cut + " cannot be held exactly by a real number: it would read as " + exact_text(*number),
                        true);
        }
        std::string_view const name =
            place_ == place::top ? top_fields[field_].name : day_fields[field_].name;
        return place_ == place::top ? top_value(name, number, text) : day_value(name, number, text);
    }

    bool top_value(std::string_view name, std::optional<double> number, std::string const* text)
    {
        if (name == "format") {
            return *text == format_name ||
                   fail(path(), in_quotes(*text) + " is not \"" + std::string(format_name) + "\"");
        }
        if (name == "version") {
            return *number == format_version ||
                   fail(path(),
                        "version " + shown_number(*number) + " is not the one this app reads, " +
                            std::to_string(format_version),
                        true);
        }
        if (name == "progress" && !is_valid_code(*number)) {
            return fail(path(), shown_number(*number) + " is not a progress code", true);
        }
        auto const single = std::find_if(singles.begin(), singles.end(),
                                         [name](single_value const& s) { return s.field == name; });
        values_.*(single->member) = *number;
        return true;
    }

    bool day_value(std::string_view name, std::optional<double> number, std::string const* text)
    {
        if (name == day_field) {
            if (auto const fault = day_fault(*number)) {
                return fail(path(), shown_number(*number) + " " + *fault, true);
            }
            day_.day = *number;
        } else if (name == date_field) {
            if (auto const fault = text_fault(*text)) {
                return fail(path(), *fault);
            }
            day_.date = *text;
        } else {
            day_.dailytotal = *number;
        }
        return true;
    }

    std::string_view text_;
    char const* furthest_;
    place place_ = place::before;
    std::size_t field_ = 0;
    std::uint32_t top_seen_ = 0;
    std::uint32_t day_seen_ = 0;
    day_entry day_;
    std::size_t days_read_ = 0;  // days of the list read to their end, so the index of the next
    std::unordered_set<double> days_seen_;
    contents values_;
    std::optional<problem> found_;
};

}  // namespace

std::variant<contents, problem> from_json(std::string_view text) { return backup_reader(text).read(); }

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
