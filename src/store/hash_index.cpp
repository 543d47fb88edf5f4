// The process's secret key, and the flat table of item numbers.
#include "store/hash_index.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <random>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corelyn {

namespace {

// A large table is read at random places all over it: on pages of 2 MiB, where the system has
// them, finding where a place lies in memory costs far less often.
void advise_large_pages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__)
    constexpr std::uintptr_t large_page = std::uintptr_t{2} << 20;
    auto const start = reinterpret_cast<std::uintptr_t>(memory);
    std::uintptr_t const first = (start + large_page - 1) & ~(large_page - 1);
    std::uintptr_t const last = (start + bytes) & ~(large_page - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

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
    slots_.reset(static_cast<std::uint32_t*>(std::calloc(capacity + prefetch_reach, sizeof(std::uint32_t))));
    if (!slots_) {
        throw std::bad_alloc();
    }
    advise_large_pages(slots_.get(), capacity * sizeof(std::uint32_t));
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
