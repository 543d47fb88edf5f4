// The text of an INI file: parsing it into an ordered in-memory document and formatting it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/hash_index.h"

namespace corelyn {

// One key line as it reads back; the views last until the document next changes.
struct ini_entry {
    std::string_view key;
    // The value as it reads back: blanks around it and one enclosing pair of quotes removed.
    std::string_view value;
    // Written in double quotes even when the value would read back the same without them.
    bool quoted = false;
    bool operator==(ini_entry const&) const = default;
};

// A section and its entries in file order, as a snapshot for tools and tests.
struct ini_section {
    std::string_view name;
    std::vector<ini_entry> entries;
    bool operator==(ini_section const&) const = default;
};

// The parsed file. It keeps the file's text once and every section and entry as positions in it;
// values written later go to a second buffer of their own.
class ini_document {
public:
    // The value under section and key, or nothing; the view lasts until the document next changes.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    // Sets key to value (control characters become blanks), appending the section and the key where
    // they are new. Returns whether the value's text changed; an identical text leaves it as it was.
    bool set(std::string_view section, std::string_view key, std::string_view value, bool quoted);

    // Every section in file order, those without entries too.
    [[nodiscard]] std::vector<ini_section> sections() const;
    // Calls visit(entry) for every entry of one section in file order, copying nothing; the views
    // last as long as those of find.
    template <class Visit>
    void each_entry(std::string_view section, Visit const& visit) const
    {
        std::optional<std::uint32_t> const s = section_named(section);
        if (!s) {
            return;
        }
        for (entry const& e : entries_) {
            if (e.section == *s) {
                visit(ini_entry{view(e.key), view(e.value), e.quoted != 0});
            }
        }
    }
    [[nodiscard]] bool empty() const { return sections_.empty(); }
    void clear();

private:
    friend ini_document parse_ini(std::string text);
    friend std::string format_ini(ini_document const& document);

    // Where a string starts: in text_, or in added_ where the top bit is set. Every string ends at a
    // NUL (the parser writes one over the byte after each string it keeps), so a position is all an
    // entry needs: no key, value or name holds a NUL, since control characters become blanks.
    using text_at = std::uint32_t;
    // Twelve bytes, since a long history holds hundreds of thousands of them and a hostile file of
    // three-byte lines millions.
    struct entry {
        text_at key;
        text_at value;
        std::uint32_t section : 31;
        std::uint32_t quoted : 1;
    };
    static_assert(sizeof(entry) == 12, "an entry is three positions");
    // What a parse holds of a line until its batch is indexed.
    struct pending_line;
    class line_batch;

    [[nodiscard]] char const* start_of(text_at at) const;
    [[nodiscard]] std::string_view view(text_at at) const;
    [[nodiscard]] bool holds(text_at at, std::string_view text) const;
    [[nodiscard]] std::uint64_t section_hash(std::uint32_t section) const;
    [[nodiscard]] std::uint64_t entry_hash(std::uint32_t item) const;
    [[nodiscard]] std::optional<std::uint32_t> find_section(std::string_view name, std::uint64_t hash) const;
    [[nodiscard]] std::optional<std::uint32_t> section_named(std::string_view name) const;
    [[nodiscard]] std::optional<std::uint32_t> find_entry(std::uint32_t section, std::string_view key,
                                                          std::uint64_t hash) const;
    text_at add_text(std::string_view text, bool blank_controls);
    void drop_text(text_at at);
    void compact_added();
    // The entries of each section in file order: entry numbers, and where each section's run starts.
    void group_by_section(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& starts) const;
    // Gives back what a parse reserved for lines that turned out to repeat others.
    void fit();

    hash_key key_ = process_hash_key();
    std::string text_;
    std::string added_;
    std::size_t added_garbage_ = 0;
    std::vector<text_at> sections_;
    std::vector<entry> entries_;
    hash_slots section_slots_;
    hash_slots entry_slots_;
};

// Reads any text without failing: damage is skipped line by line, a repeated key keeps its
// first position and its last value, and a repeated section continues the first. The document
// keeps text as its own.
ini_document parse_ini(std::string text);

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

// "[name]" lines followed by "key=value" lines; sections without entries are left out.
std::string format_ini(ini_document const& document);

// The lines format_ini writes, for writers that make a long file without a document: a section line
// (after a blank line unless text is empty), and a key line, in quotes if quoted or where the value
// would not read back the same without them. A value holds no line break.
void append_ini_section(std::string& text, std::string_view name);
void append_ini_entry(std::string& text, std::string_view key, std::string_view value, bool quoted);

}  // namespace corelyn
