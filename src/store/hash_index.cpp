// The process's secret key, and the flat table of item numbers.
#include "store/hash_index.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <random>
#include <sys/mman.h>

namespace corelyn {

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

void hash_slots::reset(std::size_t count, std::size_t item_limit)
{
    count_ = 0;
    item_limit_ = item_limit;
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
#if defined(__linux__)
    {
        auto const first = (reinterpret_cast<std::uintptr_t>(slots_.get()) + (2U << 20) - 1) & ~std::uintptr_t{(2U << 20) - 1};
        auto const last = (reinterpret_cast<std::uintptr_t>(slots_.get() + capacity)) & ~std::uintptr_t{(2U << 20) - 1};
        if (last > first) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
#endif
    assert(item_limit < 0xFFFFFFFFU && "items are numbered below four billion");
    capacity_ = capacity;
    std::size_t const item_bits = static_cast<std::size_t>(std::bit_width(item_limit));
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
