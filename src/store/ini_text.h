// The text of an INI file: parsing it into an ordered in-memory document and formatting it back.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/hash_index.h"
#include "store/ini_lines.h"

namespace corelyn {

// A section and its entries in file order, as a snapshot for tools and tests.
struct ini_section {
    std::string_view name;
    std::vector<ini_entry> entries;
    bool operator==(ini_section const&) const = default;
};

// The parsed file. Its text is rewritten in place as records, one for each section and entry
// kept, in file order, and everything else is dropped; the indexes hold positions of records.
// Values written later are records appended to the same text.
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
        visit_entries(section, &visit, [](void const* context, ini_entry const& entry) {
            (*static_cast<Visit const*>(context))(entry);
        });
    }
    [[nodiscard]] bool empty() const { return sections_.empty(); }
    void clear();

private:
    friend ini_document parse_ini(std::string text);
    friend std::string format_ini(ini_document const& document);
    class parser;
    struct record;
    struct run;

    // Where a record, a name or a key starts in text_.
    using text_at = std::uint32_t;
    // A section's number: its place in file order.
    using section_number = std::uint32_t;
    static constexpr section_number no_section = 0xFFFFFFFFU;
    // An entry's section is found from the last section record before it, never further back than
    // the start of its block: block_sections_ holds the section in force at each block's start.
    static constexpr unsigned block_bits = 6;

    [[nodiscard]] std::string_view view(text_at at) const;
    [[nodiscard]] bool holds(text_at at, std::string_view text) const;
    [[nodiscard]] record read_record(std::size_t at) const;
    [[nodiscard]] section_number section_of(text_at entry) const;
    [[nodiscard]] section_number section_named(std::string_view name) const;
    [[nodiscard]] std::uint64_t section_hash(section_number section) const;
    [[nodiscard]] std::uint64_t entry_hash(text_at entry) const;
    [[nodiscard]] std::optional<section_number> find_section(std::string_view name, std::uint64_t hash) const;
    // Whether the record at an entry's position has key and lies in section.
    [[nodiscard]] auto entry_matches(section_number section, std::string_view key) const
    {
        return [this, section, key](text_at e) { return holds(e, key) && section_of(e) == section; };
    }
    [[nodiscard]] std::optional<text_at> find_entry(section_number section, std::string_view key,
                                                    std::uint64_t hash) const;
    [[nodiscard]] bool moved(text_at at) const;
    // The stretches of entry records between section records, in text order.
    [[nodiscard]] std::vector<run> runs() const;
    // Calls on_entry(entry) for each entry that the records of one run start, as it now reads.
    template <class OnEntry>
    void each_in_run(run const& r, OnEntry const& on_entry) const;
    void visit_entries(std::string_view section, void const* context,
                       void (*visit)(void const*, ini_entry const&)) const;

    // Extends block_sections_ over the blocks that start after from, where a record starting at
    // from was written, up to to, where it ends.
    void note_written(std::size_t from, std::size_t to)
    {
        assert(block_sections_.size() == (from >> block_bits) + 1 && "blocks are noted record by record");
        for (std::size_t block = (from >> block_bits) + 1; block <= to >> block_bits; ++block) {
            block_sections_.push_back(tail_section_);
        }
    }
    void append_section_record(char mark, section_number section, std::string_view name);
    text_at append_entry_record(section_number section, std::string_view key, std::string_view value,
                                bool quoted);
    void supersede(text_at old_record);
    void index_records();
    void compact();
    void fit();

    hash_key key_ = process_hash_key();
    // The records, one after another. What text_ holds past the last record is no longer read.
    std::string text_;
    // Where each section's name is, by number.
    std::vector<text_at> sections_;
    // The section in force at the start of each 64-byte block of text_, so that an entry's section is
    // found by looking back over less than one block.
    std::vector<section_number> block_sections_{no_section};
    // Records that hold the value of an entry first set elsewhere (or once did), in text order: the
    // entry's first record, which keeps its place in the order, gives its value over to them.
    std::vector<text_at> moved_;
    hash_slots section_slots_;
    // An entry's item is the position of the record that holds its value.
    hash_slots entry_slots_;
    // The last section record and the section in force after it, where appended records go.
    text_at last_section_record_ = 0;
    section_number tail_section_ = no_section;
    // Bytes of records that no longer hold anything read; once most of the text, it is rewritten.
    std::size_t garbage_ = 0;
};

// Reads any text without failing: damage is skipped line by line, a repeated key keeps its
// first position and its last value, and a repeated section continues the first. The document
// keeps text as its own.
ini_document parse_ini(std::string text);

// "[name]" lines followed by "key=value" lines; sections without entries are left out.
std::string format_ini(ini_document const& document);

// The lines format_ini writes, for writers that make a long file without a document: a section line
// (after a blank line unless text is empty), and a key line, in quotes if quoted or where the value
// would not read back the same without them. A value holds no line break.
void append_ini_section(std::string& text, std::string_view name);
void append_ini_entry(std::string& text, std::string_view key, std::string_view value, bool quoted);

}  // namespace corelyn
