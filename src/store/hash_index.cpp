// SipHash-1-3, the process's secret key, and the flat table of positions.
#include "store/hash_index.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <random>

namespace corelyn {

namespace {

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

}  // namespace

hash_key const& process_hash_key()
{
    static hash_key const key = [] {
        std::random_device source;
        auto const word = [&source] {
            return (static_cast<std::uint64_t>(source()) << 32) | static_cast<std::uint64_t>(source());
        };
        hash_key drawn;
        drawn.first = word();
        drawn.second = word();
        return drawn;
    }();
    return key;
}

std::uint64_t keyed_hash(hash_key const& key, std::uint64_t salt, std::string_view text)
{
    sip_state state{key.first ^ 0x736F6D6570736575ULL, key.second ^ 0x646F72616E646F6DULL,
                    key.first ^ 0x6C7967656E657261ULL, key.second ^ 0x7465646279746573ULL};
    state.absorb(salt);
    char const* at = text.data();
    std::size_t left = text.size();
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, 8);
        state.absorb(word);
        at += 8;
        left -= 8;
    }
    std::uint64_t last = static_cast<std::uint64_t>(text.size() + 8) << 56;
    if (left > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, at, left);
        last |= tail;
    }
    state.absorb(last);
    state.v2 ^= 0xFF;
    state.round();
    state.round();
    state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

void hash_slots::reset(std::size_t count)
{
    count_ = 0;
    if (count == 0) {
        slots_.reset();
        capacity_ = 0;
        item_mask_ = 0;
        limit_ = 0;
        return;
    }
    // At most seven tenths full keeps probe runs short; the slots cost about six bytes an item.
    std::size_t const capacity = count + count * 3 / 7 + 1;
    assert(capacity < 0x80000000U && "a table holds fewer than two billion items");
    // Zeroed memory straight from the system is only mapped where it is written.
    slots_.reset(static_cast<std::uint32_t*>(std::calloc(capacity, sizeof(std::uint32_t))));
    if (!slots_) {
        throw std::bad_alloc();
    }
    capacity_ = capacity;
    std::size_t const item_bits = static_cast<std::size_t>(std::bit_width(capacity));
    item_mask_ = item_bits >= 32 ? ~0U : static_cast<std::uint32_t>((std::uint64_t{1} << item_bits) - 1);
    limit_ = count;
}

void hash_slots::place(std::uint64_t hash, std::uint32_t item)
{
    std::size_t at = home_of(hash);
    while (slots_[at] != 0) {
        at = at + 1 == capacity_ ? 0 : at + 1;
    }
    slots_[at] = tag_of(hash) | (item + 1);
    ++count_;
}

}  // namespace corelyn
