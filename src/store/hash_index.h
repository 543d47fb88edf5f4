// Finding items by a keyed hash: the hash, this process's secret key, and a flat table of item numbers.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

namespace hashing {

struct sip_state {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // One round a word: keys and names are short, and this runs once for every line of a file.
    void absorb(std::uint64_t word)
    {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

// The count (below 8) bytes at at, the first lowest: two loads that may overlap, or one byte at a
// time for fewer than four, and never a byte outside them.
inline std::uint64_t load_bytes(char const* at, std::size_t count)
{
    if (count >= 4) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, at, 4);
        std::memcpy(&high, at + count - 4, 4);
        return low | (std::uint64_t{high} << (8 * (count - 4)));
    }
    if (count == 0) {
        return 0;
    }
    auto const byte = [at](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i); };
    return byte(0) | byte(count / 2) | byte(count - 1);
}

}  // namespace hashing

// SipHash-1-3 under key of the four bytes of salt followed by text. Short texts (a day's number, a
// one-letter key) then take a single word with the salt.
inline std::uint64_t keyed_hash(hash_key const& key, std::uint32_t salt, std::string_view text)
{
    using hashing::load_bytes;
    hashing::sip_state state{key.first ^ 0x736F6D6570736575ULL, key.second ^ 0x646F72616E646F6DULL,
                             key.first ^ 0x6C7967656E657261ULL, key.second ^ 0x7465646279746573ULL};
    // The message is the salt's four bytes and then the text, cut into eight-byte words; the last
    // word holds what is left and the message's length in its top byte.
    std::uint64_t const length = static_cast<std::uint64_t>(text.size() + 4) << 56;
    std::uint64_t const head = salt | (load_bytes(text.data(), std::min<std::size_t>(text.size(), 4)) << 32);
    if (text.size() < 4) {
        state.absorb(head | length);
    } else {
        state.absorb(head);
        char const* at = text.data() + 4;
        std::size_t left = text.size() - 4;
        for (; left >= 8; at += 8, left -= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            state.absorb(word);
        }
        state.absorb(load_bytes(at, left) | length);
    }
    state.v2 ^= 0xFF;
    state.round();
    state.round();
    state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

// Item numbers in a flat table, found by hash. A slot holds an item's number plus one (zero is
// empty) and, in the bits that the largest number leaves free, a few bits of the item's hash, so
// most mismatches are rejected without touching the item. Searches run along neighbouring slots, so
// the hashes must be keyed: with hashes chosen to share a slot, every search would run through all
// of them.
class hash_slots {
public:
    // Room for count items, each numbered below item_limit, without growing. The table's memory is
    // taken from the system only where items land, so room for far more items than come (a count of
    // lines that all repeat one key) costs nothing until it is used.
    void reset(std::size_t count, std::size_t item_limit);
    void clear() { reset(0, 0); }

    // Where a search ends: the item whose hash is hash and that matches, if there is one, and its
    // slot or else the empty slot where such an item would go.
    struct place_for {
        std::size_t slot = 0;
        std::optional<std::uint32_t> item;
    };

    // The item whose hash is hash and that matches, or nothing.
    template <class Matches>
    [[nodiscard]] std::optional<std::uint32_t> find(std::uint64_t hash, Matches const& matches) const
    {
        if (capacity_ == 0) {
            return std::nullopt;
        }
        return search(hash, matches).item;
    }

    // Where the item whose hash is hash and that matches is, or would go; the table has slots.
    template <class Matches>
    [[nodiscard]] place_for search(std::uint64_t hash, Matches const& matches) const
    {
        assert(capacity_ > 0 && "a table searched for a place has slots");
        std::uint32_t const tag = tag_of(hash);
        for (std::size_t at = home_of(hash);; at = at + 1 == capacity_ ? 0 : at + 1) {
            std::uint32_t const slot = slots_[at];
            if (slot == 0) {
                return {at, std::nullopt};
            }
            if ((slot & ~item_mask_) == tag && matches(item_in(slot))) {
                return {at, item_in(slot)};
            }
        }
    }

    // Adds item, found absent by a search for hash that ended at place, with no change to the table
    // since; it must have the room that reset gave it.
    void fill(place_for const& place, std::uint64_t hash, std::uint32_t item)
    {
        assert(!place.item && slots_[place.slot] == 0 && "an item fills an empty slot");
        assert(count_ < limit_ && item < item_limit_ && "a filled table has room for the item");
        slots_[place.slot] = tag_of(hash) | (item + 1);
        ++count_;
    }

    // Adds item, known to be absent; hash_of gives the hash of any item already held, for growing.
    template <class HashOf>
    void insert(std::uint64_t hash, std::uint32_t item, HashOf const& hash_of)
    {
        make_room(count_ + 1, item, hash_of);
        place(hash, item);
    }

    // Puts replacement where item is: both are found by hash.
    template <class HashOf>
    void replace(std::uint64_t hash, std::uint32_t item, std::uint32_t replacement, HashOf const& hash_of)
    {
        make_room(count_, replacement, hash_of);
        place_for const at = search(hash, [item](std::uint32_t held) { return held == item; });
        assert(at.item && "a replaced item is in the table");
        slots_[at.slot] = tag_of(hash) | (replacement + 1);
    }

    // Makes the table as small as its items allow where it has room for many more (after a file of
    // repeated lines), so that the room reserved for them is given back.
    template <class HashOf>
    void fit(HashOf const& hash_of)
    {
        if (count_ < limit_ / 4) {
            refill(count_, item_limit_, hash_of);
        }
    }

    // Starts loading the slots where a search for hash begins, so a batch of searches overlaps its
    // waits. Always inlined: GCC drops a call whose only effect is a prefetch.
    [[gnu::always_inline]] void prefetch(std::uint64_t hash) const
    {
        // A search that starts near the end of a cache line goes on into the next more often than
        // not. The table has spare slots after its last, so both places lie inside it.
        assert(capacity_ > 0 && "a table prefetched for a search has slots");
        std::uint32_t const* const home = slots_.get() + home_of(hash);
        __builtin_prefetch(home);
        __builtin_prefetch(home + prefetch_reach);
    }

    [[nodiscard]] std::size_t size() const { return count_; }

private:
    // How far past a search's first slot prefetch reaches, and so how many unused slots follow the last.
    static constexpr std::size_t prefetch_reach = 3;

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
    [[nodiscard]] std::uint32_t item_in(std::uint32_t slot) const { return (slot & item_mask_) - 1; }

    void place(std::uint64_t hash, std::uint32_t item);

    template <class HashOf>
    void make_room(std::size_t count, std::uint32_t item, HashOf const& hash_of)
    {
        if (count > limit_ || item >= item_limit_) {
            refill(count > limit_ ? count * 2 : limit_,
                   item >= item_limit_ ? std::max<std::size_t>(item_limit_ * 2, std::size_t{item} + 1) : item_limit_,
                   hash_of);
        }
    }

    template <class HashOf>
    void refill(std::size_t count, std::size_t item_limit, HashOf const& hash_of)
    {
        std::unique_ptr<std::uint32_t[], release> const old = std::move(slots_);
        std::size_t const old_capacity = capacity_;
        std::uint32_t const old_mask = item_mask_;
        reset(count, item_limit);
        for (std::size_t at = 0; at < old_capacity; ++at) {
            if (old[at] != 0) {
                std::uint32_t const item = (old[at] & old_mask) - 1;
                place(hash_of(item), item);
            }
        }
    }

    std::unique_ptr<std::uint32_t[], release> slots_;
    std::size_t capacity_ = 0;
    std::uint32_t item_mask_ = 0;
    std::size_t item_limit_ = 0;
    std::size_t count_ = 0;
    std::size_t limit_ = 0;
};

}  // namespace corelyn
