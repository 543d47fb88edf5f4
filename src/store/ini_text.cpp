// Parsing and formatting INI text; no file access here.
#include "store/ini_text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace corelyn {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Control characters count as blanks so that tabs, stray CRs and NULs never reach the file.
bool is_blank(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

bool is_control(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string without_controls(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (is_control(c)) {
            c = ' ';
        }
    }
    return result;
}

bool is_enclosed_in_quotes(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Whether value reads back as itself only when written in quotes.
bool needs_quotes(std::string_view value)
{
    return !value.empty() && (value.front() == ' ' || value.back() == ' ' || is_enclosed_in_quotes(value));
}

}  // namespace

ini_section::ini_section(std::string name) : name_(std::move(name)) {}

ini_entry const* ini_section::find(std::string_view key) const
{
    auto const found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second];
}

bool ini_section::set(std::string_view key, std::string_view value, bool quoted)
{
    assert(!key.empty() && "an INI key must not be empty");
    assert(key.find_first_of("=\r\n") == std::string_view::npos &&
           "an INI key must not hold '=' or a line break");
    assert(key.front() != '[' && "an INI key must not start a section line");
    auto const found = index_.find(key);
    if (found == index_.end()) {
        index_.emplace(std::string(key), entries_.size());
        entries_.push_back({std::string(key), without_controls(value), quoted});
        return true;
    }
    ini_entry& entry = entries_[found->second];
    bool const changed =
        entry.value.size() != value.size() ||
        !std::equal(value.begin(), value.end(), entry.value.begin(),
                    [](char given, char held) { return (is_control(given) ? ' ' : given) == held; });
    if (changed) {
        entry.value = without_controls(value);
        entry.quoted = quoted;
    }
    return changed;
}

ini_section const* ini_document::find(std::string_view name) const
{
    auto const found = index_.find(name);
    return found == index_.end() ? nullptr : &sections_[found->second];
}

ini_section& ini_document::section(std::string_view name)
{
    assert(name.find_first_of("]\r\n") == std::string_view::npos &&
           "an INI section name must not hold ']' or a line break");
    auto const found = index_.find(name);
    if (found != index_.end()) {
        return sections_[found->second];
    }
    index_.emplace(std::string(name), sections_.size());
    return sections_.emplace_back(std::string(name));
}

void ini_document::clear()
{
    sections_.clear();
    index_.clear();
}

ini_document parse_ini(std::string_view text)
{
    if (text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    ini_document document;
    ini_section* current = nullptr;
    while (!text.empty()) {
        std::size_t const line_end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, line_end));
        text.remove_prefix(line_end == std::string_view::npos ? text.size() : line_end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A section line that lost its ']' still names the section; text after ']' is ignored.
            std::string_view name = line.substr(1);
            name = name.substr(0, name.find(']'));
            current = &document.section(without_controls(trimmed(name)));
            continue;
        }
        std::size_t const equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) {
            continue;
        }
        std::string const key = without_controls(trimmed(line.substr(0, equals)));
        if (key.empty()) {
            continue;
        }
        std::string_view value = trimmed(line.substr(equals + 1));
        bool const quoted = is_enclosed_in_quotes(value);
        if (quoted) {
            value = value.substr(1, value.size() - 2);
        }
        current->set(key, value, quoted);
    }
    return document;
}

std::string format_ini(ini_document const& document)
{
    std::string text;
    for (ini_section const& section : document.sections()) {
        if (section.entries().empty()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += '[';
        text += section.name();
        text += "]\n";
        for (ini_entry const& entry : section.entries()) {
            text += entry.key;
            text += '=';
            if (entry.quoted || needs_quotes(entry.value)) {
                text += '"';
                text += entry.value;
                text += '"';
            } else {
                text += entry.value;
            }
            text += '\n';
        }
    }
    return text;
}

std::optional<double> parse_real(std::string_view text)
{
    text = trimmed(text);
    // std::from_chars takes no '+', but people editing the file by hand write one.
    if (text.size() >= 2 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string format_real(double value)
{
    assert(std::isfinite(value) && "only finite numbers have a decimal text");
    if (value == 0.0) {
        return "0";  // also for -0, which reads back equal
    }
    // The scientific form gives the shortest digits that read back exactly; they are then laid
    // out in plain decimal, since other tools and hand edits misread exponents such as 1e+05.
    std::array<char, 32> buffer{};
    auto const [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    assert(error == std::errc{} && "32 characters hold any double in scientific form");
    std::string_view const scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    std::size_t const e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    bool const negative = mantissa.front() == '-';
    if (negative) {
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char const c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    std::string_view exponent_text = scientific.substr(e + 1);
    if (exponent_text.front() == '+') {
        exponent_text.remove_prefix(1);
    }
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The number of digits before the decimal point.
    int const point = exponent + 1;
    int const count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    if (point >= count) {
        text += digits;
        text.append(static_cast<std::size_t>(point - count), '0');
    } else if (point > 0) {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(point));
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    }
    return text;
}

}  // namespace corelyn
