// The text of an INI file: parsing it into an ordered in-memory document and formatting it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Positions of items in a flat table, found by hash. A slot holds an item's number plus one (zero is
// empty) and, in the bits that number leaves free, a few bits of the item's hash, so most mismatches
// are rejected without touching the item.
class hash_slots {
public:
    // Room for count items without growing.
    void reset(std::size_t count);
    void clear() { reset(0); }

    // The item whose hash is hash and that matches, or nothing.
    template <class Matches>
    [[nodiscard]] std::optional<std::uint32_t> find(std::uint64_t hash, Matches const& matches) const
    {
        if (slots_.empty()) {
            return std::nullopt;
        }
        std::uint32_t const tag = tag_of(hash);
        for (std::size_t at = home_of(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
            std::uint32_t const slot = slots_[at];
            if (slot == 0) {
                return std::nullopt;
            }
            std::uint32_t const item = (slot & item_mask_) - 1;
            if ((slot & ~item_mask_) == tag && matches(item)) {
                return item;
            }
        }
    }

    // Adds an item known to be absent; hash_of gives the hash of any item already held, for growing.
    template <class HashOf>
    void insert(std::uint64_t hash, std::uint32_t item, HashOf const& hash_of)
    {
        if (count_ + 1 > limit_) {
            std::size_t const held = count_;
            reset((held + 1) * 2);
            for (std::uint32_t i = 0; i < held; ++i) {
                place(hash_of(i), i);
            }
        }
        place(hash, item);
    }

    // Starts loading the slot where a search for hash begins, so a batch of searches overlaps its waits.
    void prefetch(std::uint64_t hash) const
    {
        // Never faults, not even with no slots; GCC drops a prefetch guarded by a test.
        __builtin_prefetch(slots_.data() + home_of(hash));
    }

    [[nodiscard]] std::size_t size() const { return count_; }

private:
    [[nodiscard]] std::size_t home_of(std::uint64_t hash) const
    {
        return static_cast<std::size_t>(((hash >> 32) * slots_.size()) >> 32);
    }
    [[nodiscard]] std::uint32_t tag_of(std::uint64_t hash) const
    {
        return static_cast<std::uint32_t>(hash) & ~item_mask_;
    }
    void place(std::uint64_t hash, std::uint32_t item);

    std::vector<std::uint32_t> slots_;
    std::uint32_t item_mask_ = 0;
    std::size_t count_ = 0;
    std::size_t limit_ = 0;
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
    [[nodiscard]] bool empty() const { return sections_.empty(); }
    void clear();

private:
    friend ini_document parse_ini(std::string text);
    friend std::string format_ini(ini_document const& document);

    // A string in text_, or in added_ where the offset's top bit is set.
    struct span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    // Twenty bytes, since a long history holds hundreds of thousands of them.
    struct entry {
        span key;
        span value;
        std::uint32_t section : 31;
        std::uint32_t quoted : 1;
    };

    [[nodiscard]] std::string_view view(span s) const;
    [[nodiscard]] std::uint64_t section_hash(std::uint32_t section) const;
    [[nodiscard]] std::uint64_t entry_hash(std::uint32_t entry) const;
    [[nodiscard]] std::optional<std::uint32_t> find_section(std::string_view name, std::uint64_t hash) const;
    [[nodiscard]] std::optional<std::uint32_t> find_entry(std::uint32_t section, std::string_view key,
                                                          std::uint64_t hash) const;
    span add_text(std::string_view text, bool blank_controls);
    void drop_text(span s);
    void compact_added();
    // The entries of each section in file order: entry numbers, and where each section's run starts.
    void group_by_section(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& starts) const;
    void index();

    std::string text_;
    std::string added_;
    std::size_t added_garbage_ = 0;
    std::vector<span> sections_;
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
