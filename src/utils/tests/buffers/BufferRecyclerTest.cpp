/*
 * Checks a pool that takes used AlignedBuffer storage in through give() and hands it out again
 * through take(), for an exact byte size and newest first, while the held total stays within a
 * capacity. The tests note data() pointers before moving buffers in, so they can tell which
 * storage comes back. The last test has four threads share one recycler and marks the bytes of
 * each buffer to detect two owners at once.
 */
#include "utils/src/BufferRecycler.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Qvx::AlignedBuffer;
using Qvx::BufferRecycler;

AlignedBuffer filled(std::size_t bytes, std::uint8_t value)
{
    AlignedBuffer b;
    b.resize(bytes, 64);
    std::memset(b.data(), value, bytes);
    return b;
}

TEST(BufferRecycler, TakesBackTheNewestStorageOfExactlyTheSize)
{
    BufferRecycler recycler(1 << 20);
    AlignedBuffer a = filled(4096, 1), b = filled(4096, 2), c = filled(8192, 3);
    const std::uint8_t* pb = b.data();
    const std::uint8_t* pc = c.data();
    recycler.give(std::move(a));
    recycler.give(std::move(b));
    recycler.give(std::move(c));
    // An empty buffer adds nothing: the count stays 3 and the bytes 4096 + 4096 + 8192 = 16384.
    recycler.give(AlignedBuffer {});
    EXPECT_TRUE(b.empty()) << "the recycler owns the storage now";
    EXPECT_EQ(recycler.heldCount(), 3u);
    EXPECT_EQ(recycler.heldBytes(), 16384u);

    // One byte less than a held size finds nothing: a slightly larger buffer is not handed out in
    // its place.
    EXPECT_TRUE(recycler.take(4095).empty());
    EXPECT_TRUE(recycler.take(0).empty());
    AlignedBuffer t = recycler.take(4096);
    ASSERT_EQ(t.size(), 4096u);
    EXPECT_EQ(t.data(), pb) << "the most recently given first";
    AlignedBuffer u = recycler.take(8192);
    EXPECT_EQ(u.data(), pc);
    EXPECT_EQ(recycler.take(4096).size(), 4096u);
    EXPECT_TRUE(recycler.take(4096).empty());
    EXPECT_EQ(recycler.heldCount(), 0u);
    EXPECT_EQ(recycler.heldBytes(), 0u);
}

TEST(BufferRecycler, KeepsNothingBeyondItsCapacityOrBelowItsMinimumAndFreesTheOldestFirst)
{
    BufferRecycler recycler(3 * 4096);
    std::vector<const std::uint8_t*> given;
    for (int i = 0; i < 4; ++i) {
        AlignedBuffer b = filled(4096, std::uint8_t(i));
        given.push_back(b.data());
        recycler.give(std::move(b));
        EXPECT_LE(recycler.heldBytes(), recycler.capacity());
    }
    EXPECT_EQ(recycler.heldCount(), 3u);
    // At 12289 bytes this is one over the capacity, and it is turned away without evicting the
    // three buffers held.
    recycler.give(filled(3 * 4096 + 1, 9));
    EXPECT_EQ(recycler.heldCount(), 3u) << "a buffer larger than the capacity is not kept";
    EXPECT_TRUE(recycler.take(3 * 4096 + 1).empty());

    // The first given went when the fourth came; the newest three are still there, newest first.
    std::vector<const std::uint8_t*> taken;
    for (AlignedBuffer b = recycler.take(4096); !b.empty(); b = recycler.take(4096))
        taken.push_back(b.data());
    EXPECT_EQ(taken, (std::vector<const std::uint8_t*> { given[3], given[2], given[1] }));

    for (int i = 0; i < 3; ++i)
        recycler.give(filled(4096, 0));
    // Lowering the capacity evicts at once, without waiting for the next give().
    recycler.setCapacity(4096);
    EXPECT_EQ(recycler.heldCount(), 1u);
    EXPECT_EQ(recycler.heldBytes(), 4096u);
    recycler.setCapacity(0);
    EXPECT_EQ(recycler.heldCount(), 0u);
    recycler.give(filled(64, 0));
    EXPECT_EQ(recycler.heldCount(), 0u) << "capacity 0 keeps nothing";

    BufferRecycler large(1 << 20, 8192);
    large.give(filled(8191, 0));
    EXPECT_EQ(large.heldCount(), 0u) << "smaller than the minimum";
    large.give(filled(8192, 0));
    EXPECT_EQ(large.heldCount(), 1u);
}

// Threads taking, writing and giving back at once: no storage is ever handed to two of them.
TEST(BufferRecycler, ConcurrentUsersNeverShareStorage)
{
    constexpr std::size_t kSizes[] = { 4096, 65536 };
    BufferRecycler recycler(8 * 65536);
    std::atomic<int> faults { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::size_t bytes = kSizes[std::size_t(i + t) % 2];
                AlignedBuffer b = recycler.take(bytes);
                if (b.empty())
                    b.resize(bytes, 64);
                // Each thread marks with its own 64 values, so a foreign write cannot look like
                // its own: thread 3 at i = 65 writes 3 * 64 + 1 = 193, and the largest mark, 255,
                // still fits a byte.
                const std::uint8_t mark = std::uint8_t(t * 64 + i % 64);
                std::memset(b.data(), mark, bytes);
                // Yielding between the write and the check gives another holder of the same
                // storage time to overwrite it.
                std::this_thread::yield();
                for (std::size_t k = 0; k < bytes; k += 512)
                    if (b.data()[k] != mark)
                        ++faults;
                recycler.give(std::move(b));
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_LE(recycler.heldBytes(), recycler.capacity());
    recycler.clear();
    EXPECT_EQ(recycler.heldCount(), 0u);
    EXPECT_EQ(recycler.heldBytes(), 0u);
}

} // namespace
