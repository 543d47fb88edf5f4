// Checks a backup document event by event as the JSON parser reads it, and builds its contents.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "backup/backup.h"
#include "backup/backup_rules.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "training/progress_code.h"

namespace corelyn::backup {
namespace {

constexpr std::int64_t exact_whole = std::int64_t{1} << 53;

// The exact decimal digits of a whole number.
std::string exact_text(double whole)
{
    if (std::fabs(whole) <= static_cast<double>(exact_whole)) {
        return std::to_string(static_cast<std::int64_t>(whole));
    }
    // Printed without a fraction, a whole number comes out exactly; 309 digits hold the largest.
    std::array<char, 320> buffer{};
    int const length = std::snprintf(buffer.data(), buffer.size(), "%.0f", whole);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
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
        // The parser only ever reads on, so where this iterator stands is how far it has read.
        *furthest_ = ++at_;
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
        auto const by_day = [](day_entry const& a, day_entry const& b) { return a.day < b.day; };
        if (!std::is_sorted(values_.days.begin(), values_.days.end(), by_day)) {
            std::sort(values_.days.begin(), values_.days.end(), by_day);
        }
        return std::move(values_);
    }

    // The parser's events.
    bool null() { return value(std::nullopt, nullptr, false); }
    bool boolean(bool) { return value(std::nullopt, nullptr, false); }
    // Up to 2^53 a real number holds every whole number, so only larger ones need their digits
    // checked; a backup's days and counts are all far smaller.
    bool number_integer(json::number_integer_t n)
    {
        bool const exact = n >= -exact_whole && n <= exact_whole;
        return value(static_cast<double>(n), nullptr, true, exact ? std::string() : std::to_string(n));
    }
    bool number_unsigned(json::number_unsigned_t n)
    {
        bool const exact = n <= static_cast<json::number_unsigned_t>(exact_whole);
        return value(static_cast<double>(n), nullptr, true, exact ? std::string() : std::to_string(n));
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
            if (!first_time(day_.day)) {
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

    // The parser says where it stopped and what kind of fault it found; the rest of its message is
    // its own wording, which changes between its versions, so the reason is told from the text.
    bool parse_error(std::size_t position, std::string const&, nlohmann::detail::exception const& error)
    {
        // The position counts the character the parser stopped at, and one past the end there.
        char const* const stop = text_.data() + std::min(position, text_.size() + 1) - 1;
        std::size_t const line = line_before(std::min(stop, text_.data() + text_.size()));
        constexpr int number_overflow = 406;
        if (error.id == number_overflow && (place_ == place::top || place_ == place::day)) {
            found_ = problem{line, path(), "is too large"};
            return false;
        }
        if (stop >= text_.data() + text_.size()) {
            found_ = problem{line, {}, "is not JSON: the text ends before the document does"};
            return false;
        }
        std::string_view const before(text_.data(), static_cast<std::size_t>(stop - text_.data()));
        std::size_t const line_start =
            before.find_last_of('\n') == std::string_view::npos ? 0 : before.find_last_of('\n') + 1;
        // The whole character, where the parser stopped at the first byte of a longer one.
        std::size_t length = 1;
        while (stop + length < text_.data() + text_.size() &&
               (static_cast<unsigned char>(stop[length]) & 0xC0) == 0x80 && length < 4) {
            ++length;
        }
        found_ = problem{line,
                         {},
                         "is not JSON: " + quoted_excerpt(std::string_view(stop, length)) +
                             " cannot stand at column " + std::to_string(before.size() - line_start + 1)};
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

    // Whether no day before was this one. A backup lists its days in order, and while they come in
    // order a day past the last one is new; only a list out of order needs a set of them all.
    bool first_time(double day)
    {
        if (days_seen_.empty() && (days_in_order_.empty() || day > days_in_order_.back())) {
            days_in_order_.push_back(day);
            return true;
        }
        if (days_seen_.empty()) {
            days_seen_.insert(days_in_order_.begin(), days_in_order_.end());
        }
        return days_seen_.insert(day).second;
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
    // anything else (neither). A number without its literal is one known to be held exactly.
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
        if (number && !literal.empty() && !holds_exactly(literal, *number)) {
            constexpr std::size_t shown = 40;
            std::string const cut =
                std::string(literal.substr(0, shown)) + (literal.size() > shown ? "..." : "");
            return fail(
                path(),
                cut + " cannot be held exactly by a real number: it would read as " + exact_text(*number),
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
    std::vector<double> days_in_order_;
    std::unordered_set<double> days_seen_;
    contents values_;
    std::optional<problem> found_;
};

}  // namespace

std::variant<contents, problem> from_json(std::string_view text) { return backup_reader(text).read(); }

}  // namespace corelyn::backup
