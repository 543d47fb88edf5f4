// Parsing and formatting INI text; no file access here.
#include "store/ini_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

namespace corelyn {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The top bit of an offset says the string lies in the added buffer, so each buffer holds 2 GiB.
constexpr std::uint32_t in_added = 0x80000000U;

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

void blank_controls(char* first, char* last) { std::replace_if(first, last, is_control, ' '); }

bool is_enclosed_in_quotes(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Whether value reads back as itself only when written in quotes.
bool needs_quotes(std::string_view value)
{
    return !value.empty() && (value.front() == ' ' || value.back() == ' ' || is_enclosed_in_quotes(value));
}

// An entry's section number has 31 bits; no document holds two billion sections.
constexpr std::uint32_t section_mask = 0x7FFFFFFFU;

// Section names and keys are hashed apart: a section's salt is 0, an entry's its section's number plus 1.
constexpr std::uint64_t section_salt = 0;

enum class line_kind { other, section, key };

// One line that is not blank, blanks around it removed, with its first '=' (or nullptr).
struct line {
    char* first;
    char* last;
    char* equals;

    [[nodiscard]] line_kind kind() const
    {
        if (*first == '[') {
            return line_kind::section;
        }
        if (*first == ';' || *first == '#' || equals == nullptr) {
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
        while (stop < end && *stop != '\n' && *stop != '\r') {
            if (*stop == '=' && equals == nullptr) {
                equals = stop;
            }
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
            on_line(line{first, last, equals});
        }
        if (stop == end) {
            return;
        }
        begin = stop + 1;
    }
}

}  // namespace

char const* ini_document::start_of(text_at at) const
{
    std::string const& buffer = (at & in_added) != 0 ? added_ : text_;
    return buffer.data() + (at & ~in_added);
}

std::string_view ini_document::view(text_at at) const { return start_of(at); }

bool ini_document::holds(text_at at, std::string_view text) const
{
    char const* const held = start_of(at);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stopping at the NUL keeps the comparison inside the string.
        if (held[i] == '\0' || held[i] != text[i]) {
            return false;
        }
    }
    return held[text.size()] == '\0';
}

std::uint64_t ini_document::section_hash(std::uint32_t section) const
{
    return keyed_hash(key_, section_salt, view(sections_[section]));
}

std::uint64_t ini_document::entry_hash(std::uint32_t item) const
{
    return keyed_hash(key_, entries_[item].section + 1ULL, view(entries_[item].key));
}

std::optional<std::uint32_t> ini_document::find_section(std::string_view name, std::uint64_t hash) const
{
    return section_slots_.find(hash, [&](std::uint32_t s) { return holds(sections_[s], name); });
}

std::optional<std::uint32_t> ini_document::find_entry(std::uint32_t section, std::string_view key,
                                                      std::uint64_t hash) const
{
    return entry_slots_.find(
        hash, [&](std::uint32_t e) { return entries_[e].section == section && holds(entries_[e].key, key); });
}

ini_document::text_at ini_document::add_text(std::string_view text, bool blank)
{
    assert(added_.size() + text.size() + 1 < in_added && "an INI document holds less than 2 GiB of changes");
    auto const added = static_cast<text_at>(added_.size()) | in_added;
    added_ += text;
    if (blank) {
        blank_controls(added_.data() + (added & ~in_added), added_.data() + added_.size());
    }
    added_ += '\0';
    return added;
}

void ini_document::drop_text(text_at at)
{
    if ((at & in_added) != 0) {
        added_garbage_ += view(at).size() + 1;
    }
}

// Rewritten values leave their old text behind; once that is most of the buffer, copy out what lives.
void ini_document::compact_added()
{
    if (added_garbage_ < 4096 || added_garbage_ * 2 < added_.size()) {
        return;
    }
    std::string live;
    live.reserve(added_.size() - added_garbage_);
    auto const move_over = [&](text_at& at) {
        if ((at & in_added) != 0) {
            std::string_view const text = view(at);
            at = static_cast<text_at>(live.size()) | in_added;
            live += text;
            live += '\0';
        }
    };
    for (text_at& name : sections_) {
        move_over(name);
    }
    for (entry& e : entries_) {
        std::uint32_t key = e.key;
        std::uint32_t value = e.value;
        move_over(key);
        move_over(value);
        e.key = key;
        e.value = value;
    }
    added_ = std::move(live);
    added_garbage_ = 0;
}

void ini_document::fit()
{
    section_slots_.fit([this](std::uint32_t s) { return section_hash(s); });
    entry_slots_.fit([this](std::uint32_t e) { return entry_hash(e); });
    // Only where most of what was reserved went unused: copying a table that is nearly full would
    // double it for a moment to save little.
    if (sections_.capacity() / 2 > sections_.size()) {
        sections_.shrink_to_fit();
    }
    if (entries_.capacity() / 2 > entries_.size()) {
        entries_.shrink_to_fit();
    }
}

std::optional<std::uint32_t> ini_document::section_named(std::string_view name) const
{
    return find_section(name, keyed_hash(key_, section_salt, name));
}

std::optional<std::string_view> ini_document::find(std::string_view section, std::string_view key) const
{
    std::optional<std::uint32_t> const s = find_section(section, keyed_hash(key_, section_salt, section));
    if (!s) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> const e = find_entry(*s, key, keyed_hash(key_, *s + 1ULL, key));
    if (!e) {
        return std::nullopt;
    }
    return view(entries_[*e].value);
}

bool ini_document::set(std::string_view section, std::string_view key, std::string_view value, bool quoted)
{
    assert(!key.empty() && "an INI key must not be empty");
    assert(key.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos &&
           "an INI key must not hold '=', a line break or a NUL");
    assert(key.front() != '[' && "an INI key must not start a section line");
    assert(section.find_first_of(std::string_view("]\r\n\0", 4)) == std::string_view::npos &&
           "an INI section name must not hold ']', a line break or a NUL");
    // A view into the added buffer (one that find returned) would dangle once an append moves it.
    std::string owned_section;
    std::string owned_key;
    std::string owned_value;
    auto const own = [this](std::string_view& text, std::string& owned) {
        if (!text.empty() && std::less_equal<>{}(added_.data(), text.data()) &&
            std::less<>{}(text.data(), added_.data() + added_.size())) {
            owned = text;
            text = owned;
        }
    };
    own(section, owned_section);
    own(key, owned_key);
    own(value, owned_value);
    std::uint64_t const section_hash_value = keyed_hash(key_, section_salt, section);
    std::optional<std::uint32_t> s = find_section(section, section_hash_value);
    if (!s) {
        s = static_cast<std::uint32_t>(sections_.size());
        sections_.push_back(add_text(section, false));
        section_slots_.insert(section_hash_value, [this](std::uint32_t i) { return section_hash(i); });
    }
    std::uint64_t const hash = keyed_hash(key_, *s + 1ULL, key);
    if (std::optional<std::uint32_t> const e = find_entry(*s, key, hash)) {
        entry& held = entries_[*e];
        std::string_view const old = view(held.value);
        bool const same = old.size() == value.size() &&
                          std::equal(value.begin(), value.end(), old.begin(), [](char given, char kept) {
                              return (is_control(given) ? ' ' : given) == kept;
                          });
        if (same) {
            return false;
        }
        drop_text(held.value);
        held.value = add_text(value, true);
        held.quoted = quoted;
        compact_added();
        return true;
    }
    text_at const key_text = add_text(key, false);
    text_at const value_text = add_text(value, true);
    entries_.push_back(entry{key_text, value_text, *s & section_mask, quoted});
    entry_slots_.insert(hash, [this](std::uint32_t i) { return entry_hash(i); });
    return true;
}

void ini_document::group_by_section(std::vector<std::uint32_t>& order,
                                    std::vector<std::uint32_t>& starts) const
{
    // A counting sort: stable, so each section keeps its entries in the order they were first set.
    starts.assign(sections_.size() + 1, 0);
    for (entry const& e : entries_) {
        ++starts[e.section + 1];
    }
    for (std::size_t s = 1; s < starts.size(); ++s) {
        starts[s] += starts[s - 1];
    }
    order.resize(entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        order[starts[entries_[i].section]++] = i;
    }
    // Each start has moved on to the next section's start; move them back.
    for (std::size_t s = starts.size() - 1; s > 0; --s) {
        starts[s] = starts[s - 1];
    }
    starts[0] = 0;
}

std::vector<ini_section> ini_document::sections() const
{
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> starts;
    group_by_section(order, starts);
    std::vector<ini_section> result(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        result[s].name = view(sections_[s]);
        for (std::uint32_t i = starts[s]; i < starts[s + 1]; ++i) {
            entry const& e = entries_[order[i]];
            result[s].entries.push_back({view(e.key), view(e.value), e.quoted != 0});
        }
    }
    return result;
}

void ini_document::clear() { *this = ini_document(); }

namespace {

// Reads the section and key lines of [begin, end) as every reader of INI text does: on_section
// gets a section line's name, on_key a key line's key, value and whether the value was in quotes,
// for key lines after the first section line. Control characters in what is handed on become blanks.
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
            blank_controls(name, name_end);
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
        if (key_end == first) {
            return;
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
        blank_controls(first, key_end);
        blank_controls(value, value_end);
        on_key(first, key_end, value, value_end, quoted);
    });
}

// Where the text proper begins: after a byte-order mark, if there is one.
char* text_start(std::string& text)
{
    return text.data() + (text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0);
}

std::string_view between(char const* first, char const* last)
{
    return {first, static_cast<std::size_t>(last - first)};
}

}  // namespace

struct ini_document::pending_line {
    // The section's name, or the entry's key: where it is kept, and its text.
    text_at at = 0;
    std::string_view text;
    text_at value_at = 0;
    std::string_view value;
    bool is_section = false;
    bool quoted = false;
    // For an entry, the section it lies in, once the section lines before it are indexed.
    std::uint32_t section = 0;
    std::uint64_t hash = 0;
};

// Indexes lines a batch at a time as a parse reads them, folding a repeated section into its first
// and a repeated key into its first entry, so repeats cost nothing. The tables of a large file are
// far bigger than the caches, so a batch's hashes are taken first and their slots prefetched; the
// searches then wait for memory together instead of in turn.
class ini_document::line_batch {
public:
    explicit line_batch(ini_document& document) : document_(document) {}

    void add(pending_line const& line)
    {
        lines_[count_++] = line;
        if (count_ == lines_.size()) {
            flush();
        }
    }

    void flush()
    {
        ini_document& d = document_;
        std::span<pending_line> const lines(lines_.data(), count_);
        count_ = 0;
        for (pending_line& l : lines) {
            if (l.is_section) {
                l.hash = keyed_hash(d.key_, section_salt, l.text);
                d.section_slots_.prefetch(l.hash);
            }
        }
        // Section numbers first: an entry's hash needs the number of its section.
        for (pending_line& l : lines) {
            if (!l.is_section) {
                l.section = section_;
                continue;
            }
            std::optional<std::uint32_t> found = d.find_section(l.text, l.hash);
            if (!found) {
                found = static_cast<std::uint32_t>(d.sections_.size());
                d.sections_.push_back(l.at);
                d.section_slots_.insert(l.hash, [&d](std::uint32_t s) { return d.section_hash(s); });
            }
            section_ = *found;
        }
        for (pending_line& l : lines) {
            if (!l.is_section) {
                l.hash = keyed_hash(d.key_, l.section + 1ULL, l.text);
                d.entry_slots_.prefetch(l.hash);
            }
        }
        for (pending_line const& l : lines) {
            if (l.is_section) {
                continue;
            }
            if (std::optional<std::uint32_t> const first = d.find_entry(l.section, l.text, l.hash)) {
                entry& held = d.entries_[*first];
                if (d.view(held.value) != l.value) {
                    held.value = l.value_at;
                    held.quoted = l.quoted;
                }
                continue;
            }
            d.entries_.push_back(entry{l.at, l.value_at, l.section & section_mask, l.quoted});
            d.entry_slots_.insert(l.hash, [&d](std::uint32_t e) { return d.entry_hash(e); });
        }
    }

private:
    ini_document& document_;
    std::array<pending_line, 32> lines_{};
    std::size_t count_ = 0;
    // The section that key lines now fall in; read_lines hands on none before the first.
    std::uint32_t section_ = 0;
};

ini_document parse_ini(std::string text)
{
    assert(text.size() < in_added && "INI text must be under 2 GiB");
    ini_document document;
    document.text_ = std::move(text);
    char* const base = document.text_.data();
    char* const begin = text_start(document.text_);
    char* const end = base + document.text_.size();
    auto const offset_of = [base](char const* at) { return static_cast<std::uint32_t>(at - base); };
    // Each string kept ends at a NUL written over the byte after it; the text itself already ends at one.
    auto const terminate = [end](char* at) {
        if (at != end) {
            *at = '\0';
        }
    };

    // Counting the lines first lets every table be reserved once for all of them. Memory the system
    // gives is only mapped where it is written, so the room of lines that repeat others costs
    // nothing, and fit gives it back.
    std::size_t section_lines = 0;
    std::size_t key_lines = 0;
    for_each_line(begin, end, [&](line const& l) {
        line_kind const kind = l.kind();
        section_lines += kind == line_kind::section ? 1 : 0;
        key_lines += kind == line_kind::key ? 1 : 0;
    });
    document.sections_.reserve(section_lines);
    document.entries_.reserve(key_lines);
    document.section_slots_.reset(section_lines);
    document.entry_slots_.reset(key_lines);

    ini_document::line_batch batch(document);
    read_lines(
        begin, end,
        [&](char* name, char* name_end) {
            ini_document::pending_line line;
            line.at = offset_of(name);
            line.text = between(name, name_end);
            line.is_section = true;
            terminate(name_end);
            batch.add(line);
        },
        [&](char* key, char* key_end, char* value, char* value_end, bool quoted) {
            ini_document::pending_line line;
            line.at = offset_of(key);
            line.text = between(key, key_end);
            line.value_at = offset_of(value);
            line.value = between(value, value_end);
            line.quoted = quoted;
            terminate(key_end);
            terminate(value_end);
            batch.add(line);
        });
    batch.flush();
    document.fit();
    return document;
}

void scan_ini(std::string& text, ini_line_reader& reader)
{
    read_lines(
        text_start(text), text.data() + text.size(),
        [&](char const* name, char const* name_end) { reader.section(between(name, name_end)); },
        [&](char const* key, char const* key_end, char const* value, char const* value_end, bool quoted) {
            reader.entry({between(key, key_end), between(value, value_end), quoted});
        });
}

std::string format_ini(ini_document const& document)
{
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> starts;
    document.group_by_section(order, starts);
    auto const quotes_for = [](ini_document::entry const& e, std::string_view value) {
        return e.quoted != 0 || needs_quotes(value);
    };

    std::size_t size = 0;
    for (std::size_t s = 0; s < document.sections_.size(); ++s) {
        if (starts[s] == starts[s + 1]) {
            continue;
        }
        size += document.view(document.sections_[s]).size() + 4;
        for (std::uint32_t i = starts[s]; i < starts[s + 1]; ++i) {
            ini_document::entry const& e = document.entries_[order[i]];
            std::string_view const value = document.view(e.value);
            size += document.view(e.key).size() + value.size() + (quotes_for(e, value) ? 4 : 2);
        }
    }
    std::string text;
    text.reserve(size);
    for (std::size_t s = 0; s < document.sections_.size(); ++s) {
        if (starts[s] == starts[s + 1]) {
            continue;
        }
        append_ini_section(text, document.view(document.sections_[s]));
        for (std::uint32_t i = starts[s]; i < starts[s + 1]; ++i) {
            ini_document::entry const& e = document.entries_[order[i]];
            append_ini_entry(text, document.view(e.key), document.view(e.value), e.quoted != 0);
        }
    }
    return text;
}

void append_ini_section(std::string& text, std::string_view name)
{
    assert(name.find_first_of("]\r\n") == std::string_view::npos &&
           "an INI section name must not hold ']' or a line break");
    if (!text.empty()) {
        text += '\n';
    }
    text += '[';
    text += name;
    text += "]\n";
}

void append_ini_entry(std::string& text, std::string_view key, std::string_view value, bool quoted)
{
    assert(value.find_first_of("\r\n") == std::string_view::npos && "an INI value must not hold a line break");
    text += key;
    text += '=';
    if (quoted || needs_quotes(value)) {
        text += '"';
        text += value;
        text += '"';
    } else {
        text += value;
    }
    text += '\n';
}

}  // namespace corelyn
