// Parsing INI text into a document of records, finding and setting values in it, formatting it back.
#include "store/ini_text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

namespace corelyn {

namespace {

using ini_lines::is_control;

// The text is rewritten as records. A section's record is a mark, its name and a NUL; an entry's is
// its key, a NUL, the quoted mark if its value was in quotes, the value and a NUL. No name, key or
// value holds a control character, so these marks cannot be mistaken for text.
constexpr char section_mark = '\x1C';        // a section's first record
constexpr char section_again_mark = '\x1D';  // a later record of a section, before more of its entries
constexpr char quoted_mark = '\x01';
// Fills what was an entry's value, and its NUL, once a later record holds the value instead.
constexpr char given_over_mark = '\x03';

bool is_section_mark(char c) { return c == section_mark || c == section_again_mark; }

// Section names and keys are hashed apart: a section's salt is 0, an entry's its section's number plus 1.
constexpr std::uint32_t section_salt = 0;

// Whether value reads back as itself only when written in quotes.
bool needs_quotes(std::string_view value)
{
    return !value.empty() &&
           (value.front() == ' ' || value.back() == ' ' || ini_lines::is_enclosed_in_quotes(value));
}

}  // namespace

// An entry's record as it reads.
struct ini_document::record {
    std::string_view key;
    std::string_view value;
    bool quoted = false;
    // Holds no value: a later record holds the entry's value.
    bool given_over = false;
    // Where the next record starts.
    std::size_t end = 0;
};

// The entry records between two section records, all of one section.
struct ini_document::run {
    section_number section;
    std::size_t first;
    std::size_t last;
    // Follows the section's first record, so the section starts here in file order.
    bool opens;
};

std::string_view ini_document::view(text_at at) const { return text_.data() + at; }

bool ini_document::holds(text_at at, std::string_view text) const
{
    char const* const held = text_.data() + at;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stopping at the NUL keeps the comparison inside the string.
        if (held[i] == '\0' || held[i] != text[i]) {
            return false;
        }
    }
    return held[text.size()] == '\0';
}

ini_document::record ini_document::read_record(std::size_t at) const
{
    char const* const base = text_.data();
    record found;
    found.key = base + at;
    std::size_t after = at + found.key.size() + 1;
    if (after < text_.size() && base[after] == given_over_mark) {
        while (after < text_.size() && base[after] == given_over_mark) {
            ++after;
        }
        found.given_over = true;
        found.end = after;
        return found;
    }
    found.quoted = base[after] == quoted_mark;
    after += found.quoted ? 1 : 0;
    found.value = base + after;
    found.end = after + found.value.size() + 1;
    return found;
}

ini_document::section_number ini_document::section_named(std::string_view name) const
{
    std::optional<section_number> const found = find_section(name, keyed_hash(key_, section_salt, name));
    assert(found && "a section record names a known section");
    return *found;
}

ini_document::section_number ini_document::section_of(text_at entry) const
{
    if (entry > last_section_record_) {
        return tail_section_;
    }
    char const* const base = text_.data();
    std::size_t const block_start = std::size_t{entry} >> block_bits << block_bits;
    for (std::size_t at = entry; at > block_start; --at) {
        if (is_section_mark(base[at - 1])) {
            return section_named(view(static_cast<text_at>(at)));
        }
    }
    return block_sections_[entry >> block_bits];
}

std::uint64_t ini_document::section_hash(section_number section) const
{
    return keyed_hash(key_, section_salt, view(sections_[section]));
}

std::uint64_t ini_document::entry_hash(text_at entry) const
{
    return keyed_hash(key_, section_of(entry) + 1, view(entry));
}

std::optional<ini_document::section_number> ini_document::find_section(std::string_view name,
                                                                       std::uint64_t hash) const
{
    return section_slots_.find(hash, [&](section_number s) { return holds(sections_[s], name); });
}

std::optional<ini_document::text_at> ini_document::find_entry(section_number section, std::string_view key,
                                                              std::uint64_t hash) const
{
    return entry_slots_.find(hash, entry_matches(section, key));
}

bool ini_document::moved(text_at at) const { return std::binary_search(moved_.begin(), moved_.end(), at); }

void ini_document::append_section_record(char mark, section_number section, std::string_view name)
{
    auto const from = static_cast<text_at>(text_.size());
    text_ += mark;
    text_ += name;
    text_ += '\0';
    if (mark == section_mark) {
        sections_[section] = from + 1;
    }
    last_section_record_ = from;
    tail_section_ = section;
    note_written(from, text_.size());
}

ini_document::text_at ini_document::append_entry_record(section_number section, std::string_view key,
                                                        std::string_view value, bool quoted)
{
    if (tail_section_ != section) {
        std::string const name(view(sections_[section]));
        append_section_record(section_again_mark, section, name);
    }
    auto const from = static_cast<text_at>(text_.size());
    text_ += key;
    text_ += '\0';
    if (quoted) {
        text_ += quoted_mark;
    }
    std::size_t const value_at = text_.size();
    text_ += value;
    ini_lines::blank_controls(text_.data() + value_at, text_.data() + text_.size());
    text_ += '\0';
    note_written(from, text_.size());
    return from;
}

// The record at old_record no longer holds its entry's value: what it held after its key is filled.
void ini_document::supersede(text_at old_record)
{
    record const old = read_record(old_record);
    std::size_t const value_at = old_record + old.key.size() + 1;
    std::fill(text_.begin() + static_cast<std::ptrdiff_t>(value_at),
              text_.begin() + static_cast<std::ptrdiff_t>(old.end), given_over_mark);
    garbage_ += old.end - value_at;
}

std::vector<ini_document::run> ini_document::runs() const
{
    std::vector<run> found;
    section_number next_new = 0;
    char const* const base = text_.data();
    char const* const end = base + text_.size();
    for (char const* at = std::find_if(base, end, is_section_mark); at != end;
         at = std::find_if(at, end, is_section_mark)) {
        std::string_view const name = at + 1;
        bool const opens = *at == section_mark;
        section_number const section = opens ? next_new++ : section_named(name);
        if (!found.empty()) {
            found.back().last = static_cast<std::size_t>(at - base);
        }
        at += name.size() + 2;
        found.push_back({section, static_cast<std::size_t>(at - base), text_.size(), opens});
    }
    return found;
}

template <class OnEntry>
void ini_document::each_in_run(run const& r, OnEntry const& on_entry) const
{
    auto moved_at = std::lower_bound(moved_.begin(), moved_.end(), r.first);
    for (std::size_t at = r.first; at < r.last;) {
        record const held = read_record(at);
        while (moved_at != moved_.end() && *moved_at < at) {
            ++moved_at;
        }
        if (moved_at == moved_.end() || *moved_at != at) {
            if (held.given_over) {
                std::optional<text_at> const live =
                    find_entry(r.section, held.key, keyed_hash(key_, r.section + 1, held.key));
                assert(live && "an entry that gave its value over is found at the record that holds it");
                record const value = read_record(*live);
                on_entry(ini_entry{held.key, value.value, value.quoted});
            } else {
                on_entry(ini_entry{held.key, held.value, held.quoted});
            }
        }
        at = held.end;
    }
}

// Builds every index from records alone, as compact writes them: no entry twice, none given over.
void ini_document::index_records()
{
    std::size_t section_count = 0;
    std::size_t entry_count = 0;
    for (std::size_t at = 0; at < text_.size();) {
        if (is_section_mark(text_[at])) {
            section_count += text_[at] == section_mark ? 1U : 0U;
            at += view(static_cast<text_at>(at + 1)).size() + 2;
        } else {
            ++entry_count;
            at = read_record(at).end;
        }
    }
    sections_.clear();
    sections_.reserve(section_count);
    moved_.clear();
    block_sections_.assign(1, no_section);
    last_section_record_ = 0;
    tail_section_ = no_section;
    garbage_ = 0;
    section_slots_.reset(section_count, section_count);
    entry_slots_.reset(entry_count, text_.size() * 2 + 4096);
    auto const section_hash_of = [this](section_number s) { return section_hash(s); };
    auto const entry_hash_of = [this](text_at e) { return entry_hash(e); };
    for (std::size_t at = 0; at < text_.size();) {
        auto const here = static_cast<text_at>(at);
        if (is_section_mark(text_[at])) {
            std::string_view const name = view(here + 1);
            if (text_[at] == section_mark) {
                tail_section_ = static_cast<section_number>(sections_.size());
                sections_.push_back(here + 1);
                section_slots_.insert(keyed_hash(key_, section_salt, name), tail_section_, section_hash_of);
            } else {
                tail_section_ = section_named(name);
            }
            last_section_record_ = here;
            at += name.size() + 2;
        } else {
            entry_slots_.insert(keyed_hash(key_, tail_section_ + 1, view(here)), here, entry_hash_of);
            at = read_record(at).end;
        }
        note_written(here, at);
    }
}

// Rewrites the records once most of the text is records superseded by set: each entry's value goes
// back to its first record, in the same order.
void ini_document::compact()
{
    if (garbage_ < 4096 || garbage_ * 2 < text_.size()) {
        return;
    }
    std::string live;
    live.reserve(text_.size() - garbage_);
    section_number written = no_section;
    for (run const& r : runs()) {
        std::string_view const name = view(sections_[r.section]);
        if (r.opens) {
            live += section_mark;
            live += name;
            live += '\0';
            written = r.section;
        }
        each_in_run(r, [&](ini_entry const& entry) {
            if (written != r.section) {
                live += section_again_mark;
                live += name;
                live += '\0';
                written = r.section;
            }
            live += entry.key;
            live += '\0';
            if (entry.quoted) {
                live += quoted_mark;
            }
            live += entry.value;
            live += '\0';
        });
    }
    text_ = std::move(live);
    index_records();
}

void ini_document::fit()
{
    section_slots_.fit([this](section_number s) { return section_hash(s); });
    entry_slots_.fit([this](text_at e) { return entry_hash(e); });
    // Only where most of what was reserved went unused: copying a table that is nearly full would
    // double it for a moment to save little.
    auto const fit_vector = [](auto& items) {
        if (items.capacity() / 2 > items.size()) {
            items.shrink_to_fit();
        }
    };
    fit_vector(sections_);
    fit_vector(moved_);
    fit_vector(block_sections_);
    fit_vector(text_);
}

std::optional<std::string_view> ini_document::find(std::string_view section, std::string_view key) const
{
    std::optional<section_number> const s = find_section(section, keyed_hash(key_, section_salt, section));
    if (!s) {
        return std::nullopt;
    }
    std::optional<text_at> const e = find_entry(*s, key, keyed_hash(key_, *s + 1, key));
    if (!e) {
        return std::nullopt;
    }
    return read_record(*e).value;
}

bool ini_document::set(std::string_view section, std::string_view key, std::string_view value, bool quoted)
{
    [[maybe_unused]] auto const is_plain = [](std::string_view text, std::string_view forbidden) {
        return text.find_first_of(forbidden) == std::string_view::npos &&
               std::none_of(text.begin(), text.end(), is_control);
    };
    assert(!key.empty() && "an INI key must not be empty");
    assert(is_plain(key, "=") && "an INI key must not hold '=' or a control character");
    assert(key.front() != '[' && "an INI key must not start a section line");
    assert(is_plain(section, "]") && "an INI section name must not hold ']' or a control character");
    // A view into the text (one that find returned) would dangle once an append moves it.
    std::string owned_section;
    std::string owned_key;
    std::string owned_value;
    auto const own = [this](std::string_view& text, std::string& owned) {
        if (!text.empty() && std::less_equal<>{}(text_.data(), text.data()) &&
            std::less<>{}(text.data(), text_.data() + text_.size())) {
            owned = text;
            text = owned;
        }
    };
    own(section, owned_section);
    own(key, owned_key);
    own(value, owned_value);
    std::uint64_t const section_hash_value = keyed_hash(key_, section_salt, section);
    std::optional<section_number> s = find_section(section, section_hash_value);
    if (!s) {
        s = static_cast<section_number>(sections_.size());
        sections_.push_back(0);
        append_section_record(section_mark, *s, section);
        section_slots_.insert(section_hash_value, *s, [this](section_number i) { return section_hash(i); });
    }
    auto const entry_hash_of = [this](text_at e) { return entry_hash(e); };
    std::uint64_t const hash = keyed_hash(key_, *s + 1, key);
    std::optional<text_at> const held = find_entry(*s, key, hash);
    if (!held) {
        entry_slots_.insert(hash, append_entry_record(*s, key, value, quoted), entry_hash_of);
        return true;
    }
    std::string_view const old = read_record(*held).value;
    bool const same = old.size() == value.size() &&
                      std::equal(value.begin(), value.end(), old.begin(), [](char given, char kept) {
                          return (is_control(given) ? ' ' : given) == kept;
                      });
    if (same) {
        return false;
    }
    bool const held_was_moved = moved(*held);
    text_at const at = append_entry_record(*s, key, value, quoted);
    entry_slots_.replace(hash, *held, at, entry_hash_of);
    supersede(*held);
    if (held_was_moved) {
        garbage_ += key.size() + 1;
    }
    moved_.push_back(at);
    compact();
    return true;
}

std::vector<ini_section> ini_document::sections() const
{
    std::vector<ini_section> result(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        result[s].name = view(sections_[s]);
    }
    for (run const& r : runs()) {
        each_in_run(r, [&](ini_entry const& entry) { result[r.section].entries.push_back(entry); });
    }
    return result;
}

void ini_document::visit_entries(std::string_view section, void const* context,
                                 void (*visit)(void const*, ini_entry const&)) const
{
    std::optional<section_number> const wanted = find_section(section, keyed_hash(key_, section_salt, section));
    if (!wanted) {
        return;
    }
    for (run const& r : runs()) {
        if (r.section == *wanted) {
            each_in_run(r, [&](ini_entry const& entry) { visit(context, entry); });
        }
    }
}

void ini_document::clear() { *this = ini_document(); }

// Reads a text's lines into records in place: each record is written at or before where its line
// began, so it never overwrites a line still to be read. Lines are indexed a batch at a time,
// folding a repeated section into its first and a repeated key into its first entry, so repeats
// cost nothing. The tables of a large file are far bigger than the caches, so the slots a batch's
// searches read are loaded while the batches before it are settled.
class ini_document::parser {
public:
    explicit parser(ini_document& document) : d_(document), base_(document.text_.data()) {}

    void section_line(char* name, char* name_end)
    {
        pending& line = next();
        line.text = name;
        line.size = name_end - name;
        line.is_section = true;
        // The section is named by where its name lies until its record is written; the name ends
        // at a NUL there too, for comparing.
        *name_end = '\0';
        added();
    }

    void key_line(char* key, char* key_end, char* value, char* value_end, bool quoted)
    {
        pending& line = next();
        line.text = key;
        line.size = key_end - key;
        line.value = value;
        line.value_size = value_end - value;
        line.quoted = quoted;
        line.is_section = false;
        added();
    }

    // Where the records end.
    std::size_t finish()
    {
        advance();
        advance();
        advance();
        return write_;
    }

private:
    struct pending {
        // A section's name, or an entry's key and value, where the line holds them.
        char const* text = nullptr;
        std::ptrdiff_t size = 0;
        char const* value = nullptr;
        std::ptrdiff_t value_size = 0;
        bool is_section = false;
        bool is_new = false;
        bool quoted = false;
        // The section the line names or lies in, once the section lines before it are indexed.
        section_number section = no_section;
        std::uint64_t hash = 0;

        [[nodiscard]] std::string_view key() const { return {text, static_cast<std::size_t>(size)}; }
    };

    static constexpr std::size_t batch_size = 32;
    using batch = std::array<pending, batch_size>;

    pending& next() { return batches_[filling_][counts_[filling_]]; }

    void added()
    {
        if (++counts_[filling_] == batch_size) {
            advance();
        }
    }

    // Three batches are under way at a time: the one just read has its sections looked up and its
    // entries' slots loaded, and the oldest, whose slots have had two batches' time to arrive, is
    // settled.
    void advance()
    {
        prepare(stage(0));
        resolve(stage(batches_.size() - 1));
        // The settled batch is read into next.
        filling_ = (filling_ + 1) % batches_.size();
        counts_[filling_] = 0;
    }

    // The batch that is a number of stages past the one being read.
    std::span<pending> stage(std::size_t back)
    {
        std::size_t const at = (filling_ + batches_.size() - back) % batches_.size();
        return {batches_[at].data(), counts_[at]};
    }

    void prepare(std::span<pending> lines)
    {
        ini_document& d = d_;
        for (pending& l : lines) {
            if (l.is_section) {
                l.hash = keyed_hash(d.key_, section_salt, l.key());
                d.section_slots_.prefetch(l.hash);
            }
        }
        // An entry's hash needs the number of its section, so each section line is looked up
        // before the lines after it.
        for (pending& l : lines) {
            if (!l.is_section) {
                l.section = section_;
                l.hash = keyed_hash(d.key_, section_ + 1, l.key());
                d.entry_slots_.prefetch(l.hash);
                continue;
            }
            std::optional<section_number> found = d.find_section(l.key(), l.hash);
            l.is_new = !found;
            if (!found) {
                found = static_cast<section_number>(d.sections_.size());
                d.sections_.push_back(static_cast<text_at>(l.text - base_));
                d.section_slots_.insert(l.hash, *found, [&d](section_number s) { return d.section_hash(s); });
            }
            section_ = *found;
            l.section = section_;
        }
    }

    // Writes the records of a batch's lines in order: new sections, new entries, and entries that
    // change the value of one read before.
    void resolve(std::span<pending const> lines)
    {
        ini_document& d = d_;
        auto const entry_hash_of = [&d](text_at e) { return d.entry_hash(e); };
        for (pending const& l : lines) {
            if (l.is_section) {
                if (l.is_new) {
                    write_section(section_mark, l.section, l.key());
                }
                continue;
            }
            hash_slots::place_for const found = d.entry_slots_.search(l.hash, d.entry_matches(l.section, l.key()));
            if (!found.item) {
                // The table was made for every key line, and writing a record changes nothing in it.
                d.entry_slots_.fill(found, l.hash, write_entry(l));
                continue;
            }
            text_at const held = *found.item;
            if (d.read_record(held).value == std::string_view(l.value, static_cast<std::size_t>(l.value_size))) {
                continue;
            }
            text_at const at = write_entry(l);
            d.entry_slots_.replace(l.hash, held, at, entry_hash_of);
            d.supersede(held);
            d.moved_.push_back(at);
        }
    }

    void copy(char const* from, std::size_t size)
    {
        // Records only move towards the text's start, and a line's own bytes are the last it needs.
        if (base_ + write_ != from) {
            std::memmove(base_ + write_, from, size);
        }
        write_ += size;
    }

    void write_section(char mark, section_number section, std::string_view name)
    {
        std::size_t const from = write_;
        base_[write_++] = mark;
        copy(name.data(), name.size());
        base_[write_++] = '\0';
        if (mark == section_mark) {
            d_.sections_[section] = static_cast<text_at>(from + 1);
        }
        d_.last_section_record_ = static_cast<text_at>(from);
        d_.tail_section_ = section;
        d_.note_written(from, write_);
    }

    // A repeated section line writes nothing until a new entry follows it; that entry's record then
    // needs the section's record before it. The section line's bytes lie unused before the entry's
    // line, so both records fit where the two lines were.
    text_at write_entry(pending const& l)
    {
        if (d_.tail_section_ != l.section) {
            write_section(section_again_mark, l.section, d_.view(d_.sections_[l.section]));
        }
        std::size_t const from = write_;
        copy(l.text, static_cast<std::size_t>(l.size));
        base_[write_++] = '\0';
        if (l.quoted) {
            base_[write_++] = quoted_mark;
        }
        copy(l.value, static_cast<std::size_t>(l.value_size));
        base_[write_++] = '\0';
        d_.note_written(from, write_);
        return static_cast<text_at>(from);
    }

    ini_document& d_;
    char* const base_;
    std::size_t write_ = 0;
    // The batch being read and the two before it, read but not yet settled, and their lines.
    std::array<batch, 3> batches_{};
    std::array<std::size_t, 3> counts_{};
    std::size_t filling_ = 0;
    // The section that key lines now fall in; read_lines hands on none before the first.
    section_number section_ = no_section;
};

ini_document parse_ini(std::string text)
{
    assert(text.size() < 0x7FFFFFFFU && "INI text must be under 2 GiB");
    ini_document document;
    document.text_ = std::move(text);
    std::size_t const size = document.text_.size();
    char* const begin = ini_lines::text_start(document.text_);
    char* const end = document.text_.data() + size;

    // Counting the lines first lets every table be reserved once for all of them. Memory the system
    // gives is only mapped where it is written, so the room of lines that repeat others costs
    // nothing, and fit gives it back. No more sections can differ than a quarter of the bytes.
    ini_lines::line_counts const counts = ini_lines::count_lines(begin, end);
    std::size_t const most_sections = std::min(counts.sections, size / 4 + 260);
    document.sections_.reserve(most_sections);
    document.section_slots_.reset(most_sections, most_sections);
    // Records start inside the text, and later ones a little past it need no new table.
    document.entry_slots_.reset(counts.keys, size + size / 32 + 4096);
    document.moved_.reserve(counts.keys);
    document.block_sections_.reserve((size >> ini_document::block_bits) + 2);

    ini_document::parser parser(document);
    ini_lines::read_lines(
        begin, end, [&](char* name, char* name_end) { parser.section_line(name, name_end); },
        [&](char* key, char* key_end, char* value, char* value_end, bool quoted) {
            parser.key_line(key, key_end, value, value_end, quoted);
        });
    // The last record may end on the NUL after the text, which resize keeps.
    document.text_.resize(parser.finish());
    document.fit();
    return document;
}

std::string format_ini(ini_document const& document)
{
    using run = ini_document::run;
    std::vector<run> const runs = document.runs();
    // The runs of each section together, in file order: a counting sort by section.
    std::vector<std::size_t> starts(document.sections_.size() + 1, 0);
    for (run const& r : runs) {
        ++starts[r.section + 1];
    }
    for (std::size_t s = 1; s < starts.size(); ++s) {
        starts[s] += starts[s - 1];
    }
    std::vector<run const*> order(runs.size());
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (run const& r : runs) {
            order[next[r.section]++] = &r;
        }
    }
    auto const each_section = [&](auto const& on_section, auto const& on_entry) {
        for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
            bool named = false;
            for (std::size_t i = starts[s]; i < starts[s + 1]; ++i) {
                document.each_in_run(*order[i], [&](ini_entry const& entry) {
                    if (!named) {
                        on_section(document.view(document.sections_[s]));
                        named = true;
                    }
                    on_entry(entry);
                });
            }
        }
    };

    std::size_t size = 0;
    each_section([&size](std::string_view name) { size += name.size() + 4; },
                 [&size](ini_entry const& entry) {
                     size += entry.key.size() + entry.value.size() +
                             (entry.quoted || needs_quotes(entry.value) ? 4 : 2);
                 });
    std::string text;
    text.reserve(size);
    each_section([&text](std::string_view name) { append_ini_section(text, name); },
                 [&text](ini_entry const& entry) { append_ini_entry(text, entry.key, entry.value, entry.quoted); });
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
