// Tests for the keyed hash and its table: keys chosen against one key do not crowd under another.
#include "store/hash_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corelyn {
namespace {

// Eight-byte keys, numbered, that under key all start their search in the first 256th of a table:
// what a file's author who knew the key could lay in a save file.
std::vector<std::string> crowding_keys(hash_key const& key, std::size_t count)
{
    std::vector<std::string> keys;
    for (std::uint64_t n = 0; keys.size() < count; ++n) {
        std::string candidate = std::to_string(n);
        candidate.insert(0, 8 - candidate.size(), 'k');
        if (keyed_hash(key, 1, candidate) >> 56 == 0) {
            keys.push_back(std::move(candidate));
        }
    }
    return keys;
}

TEST(hash_index, keys_chosen_against_one_key_spread_under_the_process_key)
{
    hash_key const guessed{1, 2};
    hash_key const& secret = process_hash_key();
    ASSERT_FALSE(secret.first == guessed.first && secret.second == guessed.second);
    constexpr std::size_t count = 4000;
    std::vector<std::string> const keys = crowding_keys(guessed, count);

    // About count / 256 land in the first 256th by chance; all of them would under the guessed key.
    std::size_t crowded = 0;
    for (std::string const& key : keys) {
        crowded += keyed_hash(secret, 1, key) >> 56 == 0 ? 1U : 0U;
    }
    EXPECT_LT(crowded, count / 20);

    // The table finds every one of them and nothing else, across growing in count and in the
    // numbers it holds: items are sparse, as positions in a text are.
    hash_slots slots;
    slots.reset(16, 16);
    auto const item_of = [](std::size_t i) { return static_cast<std::uint32_t>(i * 5 + 3); };
    auto const key_of = [&](std::uint32_t item) -> std::string const& { return keys[(item - 3) / 5]; };
    auto const hash_of = [&](std::uint32_t item) { return keyed_hash(secret, 1, key_of(item)); };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        slots.insert(hash_of(item_of(i)), item_of(i), hash_of);
    }
    auto const find = [&](std::string const& key) {
        return slots.find(keyed_hash(secret, 1, key), [&](std::uint32_t item) { return key_of(item) == key; });
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(find(keys[i]), item_of(i));
    }
    EXPECT_EQ(slots.find(keyed_hash(secret, 1, "absent"), [&](std::uint32_t item) { return key_of(item) == "absent"; }),
              std::nullopt);

    // A replacement takes its item's place, and may be a number larger than any held so far.
    std::vector<std::string> more = keys;
    more.push_back(keys[7]);
    auto const later_key_of = [&](std::uint32_t item) -> std::string const& { return more[(item - 3) / 5]; };
    auto const later_hash_of = [&](std::uint32_t item) { return keyed_hash(secret, 1, later_key_of(item)); };
    slots.replace(hash_of(item_of(7)), item_of(7), item_of(keys.size()), later_hash_of);
    EXPECT_EQ(slots.size(), keys.size());
    EXPECT_EQ(slots.find(keyed_hash(secret, 1, keys[7]), [&](std::uint32_t item) { return later_key_of(item) == keys[7]; }),
              item_of(keys.size()));
    EXPECT_EQ(slots.find(keyed_hash(secret, 1, keys[8]), [&](std::uint32_t item) { return later_key_of(item) == keys[8]; }),
              item_of(8));
}

// The salt and every byte of the text take part, at every length around the eight-byte words.
TEST(hash_index, every_byte_and_the_salt_change_the_hash)
{
    hash_key const& key = process_hash_key();
    for (std::size_t length = 0; length <= 17; ++length) {
        std::string const text(length, 'a');
        std::uint64_t const hash = keyed_hash(key, 7, text);
        EXPECT_NE(keyed_hash(key, 8, text), hash) << length;
        EXPECT_NE(keyed_hash(key, 7, text + "a"), hash) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = 'b';
            EXPECT_NE(keyed_hash(key, 7, changed), hash) << length << " at " << at;
        }
    }
}

}  // namespace
}  // namespace corelyn
