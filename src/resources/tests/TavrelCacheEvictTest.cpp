/*
 * Exercises an eviction store that the engine reaches through one global callbacks pointer.
 * Evicted bytes are copied in under a 64-bit key, copied out by a fetch and dropped by a remove,
 * while item and byte counts track what is held. Each test builds its own store as a local,
 * because construction installs it globally and destruction puts the default callbacks back.
 */
#include "resources/src/TavrelCacheEvict.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace Qvx::ResourcesTest {
namespace {

using Tavrels::TavrelCacheEvict;

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    // The counter is a byte, so it wraps: pattern(1000, 1) runs 1 to 255, then 0, 1 and so on.
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

TEST(TavrelCacheEvict, InstallsItselfSwitchesEvictionOnAndPutsTheDefaultBack)
{
    TavrelAir::GlobalCallbacks* before = TavrelAir::GlobalCallbacks::getInstance();
    EXPECT_FALSE(before->cacheEvictionEnabled());
    {
        TavrelCacheEvict store;
        EXPECT_EQ(TavrelAir::GlobalCallbacks::getInstance(), &store);
        EXPECT_TRUE(TavrelAir::GlobalCallbacks::getInstance()->cacheEvictionEnabled());
        // Memory stays the framework's default.
        void* block = store.memoryAlloc(100, 64);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        store.memoryFree(block);
    }
    EXPECT_FALSE(TavrelAir::GlobalCallbacks::getInstance()->cacheEvictionEnabled());
}

TEST(TavrelCacheEvict, KeepsCopiesByKeyUntilRemoved)
{
    TavrelCacheEvict store;
    // The engine number sits in the upper 32 bits and the item id in the lower 32, so both keys
    // below share id 5 and still differ.
    const std::uint64_t engineA = 1ull << 32, engineB = 2ull << 32;
    std::vector<std::uint8_t> a = pattern(1000, 1), b = pattern(3000, 7);
    store.cacheEvict(engineA | 5, a.data(), a.size());
    store.cacheEvict(engineB | 5, b.data(), b.size());
    // The engine's own bytes may change once handed over.
    std::fill(a.begin(), a.end(), 0);
    EXPECT_EQ(store.itemCount(), 2u) << "the same item id of two engines is two items";
    EXPECT_EQ(store.storedBytes(), 4000u);

    std::vector<std::uint8_t> back(1000);
    store.cacheFetch(engineA | 5, back.data(), back.size());
    EXPECT_EQ(back, pattern(1000, 1));
    std::vector<std::uint8_t> backB(3000);
    store.cacheFetch(engineB | 5, backB.data(), backB.size());
    EXPECT_EQ(backB, b);

    // A second evict of a key replaces the bytes, at the new size.
    const std::vector<std::uint8_t> smaller = pattern(10, 50);
    store.cacheEvict(engineA | 5, smaller.data(), smaller.size());
    // Replacing 1000 bytes by 10 leaves 10 + 3000; a store that only added would report 4010.
    EXPECT_EQ(store.storedBytes(), 3010u);
    std::vector<std::uint8_t> ten(10);
    store.cacheFetch(engineA | 5, ten.data(), ten.size());
    EXPECT_EQ(ten, smaller);

    store.cacheRemove(engineA | 5);
    store.cacheRemove(engineA | 6); // not stored: nothing happens
    EXPECT_EQ(store.itemCount(), 1u);
    EXPECT_EQ(store.storedBytes(), 3000u);
}

TEST(TavrelCacheEvict, AFetchOfUnknownKeysOrTooManyBytesLeavesTheDestinationAlone)
{
    TavrelCacheEvict store;
    const std::vector<std::uint8_t> stored = pattern(64, 3);
    store.cacheEvict(9, stored.data(), stored.size());
    struct Case
    {
        std::uint64_t key;
        std::size_t size;
    };
    // The misses are a key never stored, one byte more than the 64 held, and key 9 under another
    // upper half. The filler 0xEE (238) lies outside the stored values 3 to 66, so even a partial
    // copy would show.
    for (const Case& c : { Case { 10, 64 }, Case { 9, 65 }, Case { 9ull | (1ull << 32), 8 } }) {
        std::vector<std::uint8_t> destination(c.size, 0xEE);
        store.cacheFetch(c.key, destination.data(), destination.size());
        EXPECT_EQ(destination, std::vector<std::uint8_t>(c.size, 0xEE)) << c.key << " " << c.size;
    }
    EXPECT_EQ(store.itemCount(), 1u) << "a missed fetch inserts nothing";
    // Fewer bytes than stored is a prefix.
    std::vector<std::uint8_t> prefix(16);
    store.cacheFetch(9, prefix.data(), prefix.size());
    EXPECT_EQ(prefix, std::vector<std::uint8_t>(stored.begin(), stored.begin() + 16));
}

TEST(TavrelCacheEvict, LargeItemsRoundTripThroughTheParallelCopy)
{
    TavrelCacheEvict store;
    // One byte below 8 MiB, exactly 8 MiB, and an odd length that cannot be cut into 2, 4 or 8
    // equal parts.
    for (const std::size_t size : { std::size_t(8388608) - 1, std::size_t(8388608), std::size_t(40000000) + 7 }) {
        const std::vector<std::uint8_t> bytes = pattern(size, std::uint8_t(size));
        store.cacheEvict(size, bytes.data(), bytes.size());
        std::vector<std::uint8_t> back(size);
        store.cacheFetch(size, back.data(), back.size());
        // Comparing inside EXPECT_TRUE makes a failure print the size instead of the vectors'
        // contents.
        EXPECT_TRUE(back == bytes) << size;
        store.cacheRemove(size);
    }
    EXPECT_EQ(store.storedBytes(), 0u);
}

} // namespace
} // namespace Qvx::ResourcesTest
