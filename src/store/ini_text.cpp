// Parsing and formatting INI text; no file access here.
#include "store/ini_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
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

// Spreads every bit of h over the whole word, since slots take their place and tag from different ends.
std::uint64_t mixed(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// Eight bytes at a time: keys and names are short, and this runs once for every line of a file.
std::uint64_t text_hash(std::string_view text)
{
    constexpr std::uint64_t odd = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = text.size() * odd;
    char const* at = text.data();
    std::size_t left = text.size();
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, 8);
        h = (h ^ word) * odd;
        h ^= h >> 32;
        at += 8;
        left -= 8;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, left);
        h = (h ^ word) * odd;
    }
    return h;
}

std::uint64_t name_hash(std::string_view name) { return mixed(text_hash(name)); }

std::uint64_t key_hash(std::uint32_t section, std::string_view key)
{
    return mixed(text_hash(key) ^ ((section + 1ULL) * 0xD6E8FEB86659FD93ULL));
}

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

void hash_slots::reset(std::size_t count)
{
    count_ = 0;
    if (count == 0) {
        slots_ = {};
        item_mask_ = 0;
        limit_ = 0;
        return;
    }
    // At most seven tenths full keeps probe runs short; the slots cost about six bytes an item.
    std::size_t const capacity = count + count * 3 / 7 + 1;
    assert(capacity < in_added && "an INI document holds fewer than two billion items");
    slots_.assign(capacity, 0);
    int const item_bits = std::bit_width(capacity);
    item_mask_ = item_bits >= 32 ? ~0U : (1U << item_bits) - 1;
    limit_ = count;
}

void hash_slots::place(std::uint64_t hash, std::uint32_t item)
{
    std::size_t at = home_of(hash);
    while (slots_[at] != 0) {
        at = at + 1 == slots_.size() ? 0 : at + 1;
    }
    slots_[at] = tag_of(hash) | (item + 1);
    ++count_;
}

std::string_view ini_document::view(span s) const
{
    std::string const& buffer = (s.offset & in_added) != 0 ? added_ : text_;
    return {buffer.data() + (s.offset & ~in_added), s.size};
}

std::uint64_t ini_document::section_hash(std::uint32_t section) const
{
    return name_hash(view(sections_[section]));
}

std::uint64_t ini_document::entry_hash(std::uint32_t entry) const
{
    return key_hash(entries_[entry].section, view(entries_[entry].key));
}

std::optional<std::uint32_t> ini_document::find_section(std::string_view name, std::uint64_t hash) const
{
    return section_slots_.find(hash, [&](std::uint32_t s) { return view(sections_[s]) == name; });
}

std::optional<std::uint32_t> ini_document::find_entry(std::uint32_t section, std::string_view key,
                                                      std::uint64_t hash) const
{
    return entry_slots_.find(hash, [&](std::uint32_t e) {
        return entries_[e].section == section && view(entries_[e].key) == key;
    });
}

ini_document::span ini_document::add_text(std::string_view text, bool blank)
{
    assert(added_.size() + text.size() < in_added && "an INI document holds less than 2 GiB of changes");
    span const added{static_cast<std::uint32_t>(added_.size()) | in_added,
                     static_cast<std::uint32_t>(text.size())};
    added_ += text;
    if (blank) {
        blank_controls(added_.data() + (added.offset & ~in_added), added_.data() + added_.size());
    }
    return added;
}

void ini_document::drop_text(span s)
{
    if ((s.offset & in_added) != 0) {
        added_garbage_ += s.size;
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
    auto const move_over = [&](span& s) {
        if ((s.offset & in_added) != 0) {
            std::string_view const text = view(s);
            s.offset = static_cast<std::uint32_t>(live.size()) | in_added;
            live += text;
        }
    };
    for (span& name : sections_) {
        move_over(name);
    }
    for (entry& e : entries_) {
        move_over(e.key);
        move_over(e.value);
    }
    added_ = std::move(live);
    added_garbage_ = 0;
}

// Folds repeated sections into their first and repeated keys into their first entry, then indexes both.
void ini_document::index()
{
    // The tables of a large file are far bigger than the caches, so hashes are taken a batch ahead
    // and their slots prefetched; the searches then wait for memory together instead of in turn.
    constexpr std::uint32_t batch = 32;
    std::array<std::uint64_t, batch> hashes{};

    // Which section each section line continues; filled only once a name repeats, which is rare.
    std::vector<std::uint32_t> continues;
    section_slots_.reset(sections_.size());
    auto const lines = static_cast<std::uint32_t>(sections_.size());
    std::uint32_t kept = 0;
    for (std::uint32_t start = 0; start < lines; start += batch) {
        std::uint32_t const stop = std::min(lines, start + batch);
        for (std::uint32_t line = start; line < stop; ++line) {
            hashes[line - start] = name_hash(view(sections_[line]));
            section_slots_.prefetch(hashes[line - start]);
        }
        for (std::uint32_t line = start; line < stop; ++line) {
            std::uint64_t const hash = hashes[line - start];
            std::optional<std::uint32_t> const earlier = find_section(view(sections_[line]), hash);
            if (earlier && continues.empty()) {
                continues.resize(sections_.size());
                for (std::uint32_t i = 0; i < line; ++i) {
                    continues[i] = i;
                }
            }
            if (earlier) {
                continues[line] = *earlier;
                continue;
            }
            sections_[kept] = sections_[line];
            if (!continues.empty()) {
                continues[line] = kept;
            }
            section_slots_.insert(hash, kept, [this](std::uint32_t s) { return section_hash(s); });
            ++kept;
        }
    }
    sections_.resize(kept);

    entry_slots_.reset(entries_.size());
    auto const count = static_cast<std::uint32_t>(entries_.size());
    std::uint32_t kept_entries = 0;
    for (std::uint32_t start = 0; start < count; start += batch) {
        std::uint32_t const stop = std::min(count, start + batch);
        for (std::uint32_t i = start; i < stop; ++i) {
            entry& e = entries_[i];
            if (!continues.empty()) {
                e.section = continues[e.section];
            }
            hashes[i - start] = key_hash(e.section, view(e.key));
            entry_slots_.prefetch(hashes[i - start]);
        }
        for (std::uint32_t i = start; i < stop; ++i) {
            entry const e = entries_[i];
            std::uint64_t const hash = hashes[i - start];
            if (std::optional<std::uint32_t> const first = find_entry(e.section, view(e.key), hash)) {
                entry& held = entries_[*first];
                if (view(held.value) != view(e.value)) {
                    held.value = e.value;
                    held.quoted = e.quoted;
                }
                continue;
            }
            entries_[kept_entries] = e;
            entry_slots_.insert(hash, kept_entries, [this](std::uint32_t k) { return entry_hash(k); });
            ++kept_entries;
        }
    }
    entries_.resize(kept_entries);
}

std::optional<std::string_view> ini_document::find(std::string_view section, std::string_view key) const
{
    std::optional<std::uint32_t> const s = find_section(section, name_hash(section));
    if (!s) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> const e = find_entry(*s, key, key_hash(*s, key));
    if (!e) {
        return std::nullopt;
    }
    return view(entries_[*e].value);
}

bool ini_document::set(std::string_view section, std::string_view key, std::string_view value, bool quoted)
{
    assert(!key.empty() && "an INI key must not be empty");
    assert(key.find_first_of("=\r\n") == std::string_view::npos &&
           "an INI key must not hold '=' or a line break");
    assert(key.front() != '[' && "an INI key must not start a section line");
    assert(section.find_first_of("]\r\n") == std::string_view::npos &&
           "an INI section name must not hold ']' or a line break");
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
    std::uint64_t const section_hash_value = name_hash(section);
    std::optional<std::uint32_t> s = find_section(section, section_hash_value);
    if (!s) {
        s = static_cast<std::uint32_t>(sections_.size());
        sections_.push_back(add_text(section, false));
        section_slots_.insert(section_hash_value, *s, [this](std::uint32_t i) { return section_hash(i); });
    }
    std::uint64_t const hash = key_hash(*s, key);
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
    span const key_text = add_text(key, false);
    span const value_text = add_text(value, true);
    entries_.push_back(entry{key_text, value_text, *s, quoted});
    entry_slots_.insert(hash, static_cast<std::uint32_t>(entries_.size() - 1),
                        [this](std::uint32_t i) { return entry_hash(i); });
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

ini_document parse_ini(std::string text)
{
    assert(text.size() < in_added && "INI text must be under 2 GiB");
    ini_document document;
    document.text_ = std::move(text);
    char* const base = document.text_.data();
    char* const begin = text_start(document.text_);
    char* const end = base + document.text_.size();
    auto const offset_of = [base](char const* at) { return static_cast<std::uint32_t>(at - base); };

    // Counting the lines first lets every table be allocated once at its final size.
    std::size_t section_lines = 0;
    std::size_t key_lines = 0;
    for_each_line(begin, end, [&](line const& l) {
        line_kind const kind = l.kind();
        section_lines += kind == line_kind::section ? 1 : 0;
        key_lines += kind == line_kind::key ? 1 : 0;
    });
    document.sections_.reserve(section_lines);
    document.entries_.reserve(key_lines);

    read_lines(
        begin, end,
        [&](char const* name, char const* name_end) {
            document.sections_.push_back({offset_of(name), static_cast<std::uint32_t>(name_end - name)});
        },
        [&](char const* key, char const* key_end, char const* value, char const* value_end, bool quoted) {
            document.entries_.push_back({{offset_of(key), static_cast<std::uint32_t>(key_end - key)},
                                         {offset_of(value), static_cast<std::uint32_t>(value_end - value)},
                                         static_cast<std::uint32_t>(document.sections_.size() - 1),
                                         quoted});
        });
    document.index();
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
        size += document.sections_[s].size + 4;
        for (std::uint32_t i = starts[s]; i < starts[s + 1]; ++i) {
            ini_document::entry const& e = document.entries_[order[i]];
            std::string_view const value = document.view(e.value);
            size += e.key.size + value.size() + (quotes_for(e, value) ? 4 : 2);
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
