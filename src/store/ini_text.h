// The text of an INI file: parsing it into an ordered in-memory document and formatting it back.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corelyn {

// Hashes std::string and std::string_view alike, so lookups by a view never build a string.
struct text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};

// Names to positions in a vector that keeps the order in which names first appeared.
using text_index = std::unordered_map<std::string, std::size_t, text_hash, std::equal_to<>>;

struct ini_entry {
    std::string key;
    // The value as it reads back: blanks around it and one enclosing pair of quotes removed.
    std::string value;
    // Written in double quotes even when the value would read back the same without them.
    bool quoted = false;
};

class ini_section {
public:
    explicit ini_section(std::string name);

    [[nodiscard]] std::string const& name() const { return name_; }
    [[nodiscard]] std::vector<ini_entry> const& entries() const { return entries_; }
    [[nodiscard]] ini_entry const* find(std::string_view key) const;

    // Sets key to value (control characters become blanks), appending the key if it is new.
    // Returns whether the value's text changed; an identical text leaves the entry as it was.
    bool set(std::string_view key, std::string_view value, bool quoted);

private:
    std::string name_;
    std::vector<ini_entry> entries_;
    text_index index_;
};

class ini_document {
public:
    [[nodiscard]] std::vector<ini_section> const& sections() const { return sections_; }
    [[nodiscard]] ini_section const* find(std::string_view name) const;
    // The section called name, appended empty if the document has none yet.
    ini_section& section(std::string_view name);
    [[nodiscard]] bool empty() const { return sections_.empty(); }
    void clear();

private:
    std::vector<ini_section> sections_;
    text_index index_;
};

// Reads any text without failing: damage is skipped line by line, a repeated key keeps its
// first position and its last value, and a repeated section continues the first.
ini_document parse_ini(std::string_view text);

// "[name]" lines followed by "key=value" lines; sections without entries are left out.
std::string format_ini(ini_document const& document);

// A finite number in plain or exponent notation, optionally with a leading '+'; anything else
// (including nan, inf, an out-of-range exponent or trailing characters) is nothing.
std::optional<double> parse_real(std::string_view text);

// The shortest plain decimal text (no exponent) that parse_real reads back as exactly value.
std::string format_real(double value);

}  // namespace corelyn
