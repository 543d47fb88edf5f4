// Finding items by a keyed hash: the hash, this process's secret key, and a flat table of positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace corelyn {

// The secret of a keyed hash.
struct hash_key {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
};

// This process's key, drawn from the system's random source at its first use. Whoever writes a
// file beforehand cannot know it, so cannot choose keys that crowd into one part of a table. Only
// where items lie in a table depends on it, never an order anything is written or shown in.
hash_key const& process_hash_key();

// SipHash-1-3 under key of the eight bytes of salt followed by text.
std::uint64_t keyed_hash(hash_key const& key, std::uint64_t salt, std::string_view text);

// Positions of items in a flat table, found by hash. A slot holds an item's number plus one (zero is
// empty) and, in the bits that number leaves free, a few bits of the item's hash, so most mismatches
// are rejected without touching the item. Searches run along neighbouring slots, so the hashes must
// be keyed: with hashes chosen to share a slot, every search would run through all of them.
class hash_slots {
public:
    // Room for count items without growing. The table's memory is taken from the system only where
    // items land, so room for far more items than come (a count of lines that all repeat one key)
    // costs nothing until it is used.
    void reset(std::size_t count);
    void clear() { reset(0); }

    // The item whose hash is hash and that matches, or nothing.
    template <class Matches>
    [[nodiscard]] std::optional<std::uint32_t> find(std::uint64_t hash, Matches const& matches) const
    {
        if (capacity_ == 0) {
            return std::nullopt;
        }
        std::uint32_t const tag = tag_of(hash);
        for (std::size_t at = home_of(hash);; at = at + 1 == capacity_ ? 0 : at + 1) {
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

    // Adds an item known to be absent, numbered size(); hash_of gives the hash of any item already
    // held, for growing.
    template <class HashOf>
    void insert(std::uint64_t hash, HashOf const& hash_of)
    {
        if (count_ + 1 > limit_) {
            refill((count_ + 1) * 2, hash_of);
        }
        place(hash, static_cast<std::uint32_t>(count_));
    }

    // Makes the table as small as its items allow where it has room for many more (after a file of
    // repeated lines), so that the room reserved for them is given back.
    template <class HashOf>
    void fit(HashOf const& hash_of)
    {
        if (count_ < limit_ / 4) {
            refill(count_, hash_of);
        }
    }

    // Starts loading the slot where a search for hash begins, so a batch of searches overlaps its waits.
    void prefetch(std::uint64_t hash) const
    {
        // Never faults, not even with no slots; GCC drops a prefetch guarded by a test.
        __builtin_prefetch(slots_.get() + home_of(hash));
    }

    [[nodiscard]] std::size_t size() const { return count_; }

private:
    struct release {
        void operator()(std::uint32_t* slots) const { std::free(slots); }
    };

    [[nodiscard]] std::size_t home_of(std::uint64_t hash) const
    {
        return static_cast<std::size_t>(((hash >> 32) * capacity_) >> 32);
    }
    [[nodiscard]] std::uint32_t tag_of(std::uint64_t hash) const
    {
        return static_cast<std::uint32_t>(hash) & ~item_mask_;
    }
    void place(std::uint64_t hash, std::uint32_t item);

    template <class HashOf>
    void refill(std::size_t count, HashOf const& hash_of)
    {
        std::size_t const held = count_;
        reset(count);
        for (std::uint32_t i = 0; i < held; ++i) {
            place(hash_of(i), i);
        }
    }

    std::unique_ptr<std::uint32_t[], release> slots_;
    std::size_t capacity_ = 0;
    std::uint32_t item_mask_ = 0;
    std::size_t count_ = 0;
    std::size_t limit_ = 0;
};

}  // namespace corelyn
