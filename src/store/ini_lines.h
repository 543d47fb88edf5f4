// Reading INI text line by line: what kind each line is, its section name or key and value, and the
// readers that learn a file's lines in order without building a document.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace corelyn {

// One key line as it reads back; the views last until the text they point into next changes.
struct ini_entry {
    std::string_view key;
    // The value as it reads back: blanks around it and one enclosing pair of quotes removed.
    std::string_view value;
    // Written in double quotes even when the value would read back the same without them.
    bool quoted = false;
    bool operator==(ini_entry const&) const = default;
};

// What a reader of INI text learns line by line, in file order.
class ini_line_reader {
public:
    virtual void section(std::string_view name) = 0;
    // A key line after the first section line, read as parse_ini reads it.
    virtual void entry(ini_entry const& line) = 0;

protected:
    ~ini_line_reader() = default;
};

// Reads text line by line as parse_ini does, but builds nothing: damage is skipped and nothing is
// merged, so a repeated section or key is reported each time it comes. Control characters in what
// reader is given become blanks in text itself, and the views point into text.
void scan_ini(std::string& text, ini_line_reader& reader);

namespace ini_lines {

// Control characters count as blanks so that tabs, stray CRs and NULs never reach the file.
inline bool is_blank(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

inline bool is_control(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

inline void blank_controls(char* first, char* last) { std::replace_if(first, last, is_control, ' '); }

inline bool is_enclosed_in_quotes(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Where the text proper begins: after a byte-order mark, if there is one.
inline char* text_start(std::string& text)
{
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    return text.data() + (text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0);
}

enum class line_kind { other, section, key };

// One line that is not blank, blanks around it removed, with its first '=' (or nullptr) and
// whether it holds a control character.
struct line {
    char* first;
    char* last;
    char* equals;
    bool controls;

    [[nodiscard]] line_kind kind() const
    {
        if (*first == '[') {
            return line_kind::section;
        }
        if (*first == ';' || *first == '#' || *first == '=' || equals == nullptr) {
            return line_kind::other;
        }
        return line_kind::key;
    }
};

// Calls on_line for every line of [begin, end) that is not blank. A line ends at a line feed or
// a carriage return, so a file saved with CR line ends reads as lines too. Lines are short, so a
// plain loop that finds the line's end and its '=' together beats a library search for each.
template <class OnLine>
void for_each_line(char* begin, char* end, OnLine const& on_line)
{
    while (begin < end) {
        char* equals = nullptr;
        char* stop = begin;
        bool controls = false;
        while (stop < end && *stop != '\n' && *stop != '\r') {
            if (*stop == '=' && equals == nullptr) {
                equals = stop;
            }
            controls |= is_control(*stop);
            ++stop;
        }
        char* first = begin;
        char* last = stop;
        while (first < last && is_blank(*first)) {
            ++first;
        }
        while (last > first && is_blank(last[-1])) {
            --last;
        }
        if (first < last) {
            on_line(line{first, last, equals, controls});
        }
        if (stop == end) {
            return;
        }
        begin = stop + 1;
    }
}

// How many section lines and key lines [begin, end) holds, a key line being counted wherever it
// lies, so at least as many as read_lines hands on.
struct line_counts {
    std::size_t sections = 0;
    std::size_t keys = 0;
};

inline line_counts count_lines(char const* at, char const* end)
{
    line_counts counts;
    while (true) {
        // Blanks, line ends among them, up to a line's first character.
        while (at < end && is_blank(*at)) {
            ++at;
        }
        if (at == end) {
            return counts;
        }
        char const first = *at;
        bool equals = false;
        for (; at < end && *at != '\n' && *at != '\r'; ++at) {
            equals |= *at == '=';
        }
        counts.sections += first == '[' ? 1U : 0U;
        counts.keys += first != '[' && first != ';' && first != '#' && first != '=' && equals ? 1U : 0U;
    }
}

// Reads the section and key lines of [begin, end) as every reader of INI text does: on_section
// gets a section line's name, on_key a key line's key, value and whether the value was in quotes,
// for key lines after the first section line. Control characters in what is handed on become
// blanks in place; each range handed on ends where its text does, before any closing quote.
template <class OnSection, class OnKey>
void read_lines(char* begin, char* end, OnSection const& on_section, OnKey const& on_key)
{
    bool in_section = false;
    for_each_line(begin, end, [&](line const& l) {
        char* const first = l.first;
        char* const last = l.last;
        line_kind const kind = l.kind();
        if (kind == line_kind::section) {
            // A section line that lost its ']' still names the section; text after ']' is ignored.
            char* name = first + 1;
            auto* close = static_cast<char*>(std::memchr(name, ']', static_cast<std::size_t>(last - name)));
            char* name_end = close == nullptr ? last : close;
            while (name < name_end && is_blank(*name)) {
                ++name;
            }
            while (name_end > name && is_blank(name_end[-1])) {
                --name_end;
            }
            if (l.controls) {
                blank_controls(name, name_end);
            }
            on_section(name, name_end);
            in_section = true;
            return;
        }
        if (kind != line_kind::key || !in_section) {
            return;
        }
        char* key_end = l.equals;
        while (key_end > first && is_blank(key_end[-1])) {
            --key_end;
        }
        char* value = l.equals + 1;
        while (value < last && is_blank(*value)) {
            ++value;
        }
        char* value_end = last;
        bool const quoted = is_enclosed_in_quotes({value, static_cast<std::size_t>(value_end - value)});
        if (quoted) {
            ++value;
            --value_end;
        }
        if (l.controls) {
            blank_controls(first, key_end);
            blank_controls(value, value_end);
        }
        on_key(first, key_end, value, value_end, quoted);
    });
}

}  // namespace ini_lines
}  // namespace corelyn
