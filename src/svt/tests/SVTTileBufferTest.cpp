// Tile buffers and the pool that recycles 64 KiB ones: the header layout, reuse and exhaustion on pools sized
// for a given RAM, and eight threads sharing one pool.

#include "svt/src/SVTTileBuffer.h"

#include "svt/src/SVTTileBufferPool.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace Qvx::SVT {
namespace {

TEST(SVTTileBufferTest, OneAlignedBlockWithCountLengthAndData)
{
    // The length is a plain byte count: 100 is not a multiple of 16 and still comes back unrounded
    // in the length field.
    SVTTileBuffer* buffer = allocateTileBuffer(100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
    // The offsets are part of the contract: count at 0, length at 8, data at 16. Because the
    // header takes exactly 16 bytes, the data is as well aligned as the block itself.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&buffer->referenceCount) - reinterpret_cast<uint8_t*>(buffer), 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&buffer->length) - reinterpret_cast<uint8_t*>(buffer), 8);
    EXPECT_EQ(buffer->data() - reinterpret_cast<uint8_t*>(buffer), 16);
    EXPECT_EQ(buffer->length, 100u);
    EXPECT_EQ(buffer->referenceCount.load(), 1);

    // Copying the pointer does not count as holding it; only retain raises the count to 2. Release
    // takes the holder by reference and nulls just that variable, so buffer stays usable with a
    // count of 1.
    SVTTileBuffer* second = buffer;
    retain(second);
    EXPECT_EQ(buffer->referenceCount.load(), 2);
    release(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(buffer->referenceCount.load(), 1);
    release(buffer);
    EXPECT_EQ(buffer, nullptr);
    release(buffer); // a null holder is harmless
}

TEST(SVTTileBufferTest, PoolsKeepOneNodePerMebibyteOfRam)
{
    struct Row
    {
        uint64_t ramBytes;
        uint64_t nodes;
    };
    // The node count is RAM shifted down to whole mebibytes: 3 MiB plus 12345 bytes gives 3, and
    // one byte less than 1 MiB gives 0.
    const Row rows[] = {
        { uint64_t(16) << 30, 16384 },
        { (uint64_t(3) << 20) + 12345, 3 },
        { (uint64_t(1) << 20) - 1, 0 },
        { 0, 0 },
    };
    for (const Row& row : rows) {
        SVTTileBufferPool pool(row.ramBytes);
        EXPECT_EQ(pool.nodeCount(), row.nodes) << row.ramBytes;
        EXPECT_EQ(pool.freeNodeCountQuiescent(), row.nodes) << row.ramBytes;
        EXPECT_EQ(pool.stackedCount(), 0u);
    }
}

TEST(SVTTileBufferTest, OnlyWholeTilesAreRecycledAndAFullPoolFrees)
{
    struct Row
    {
        const char* what;
        uint64_t ramBytes;
        uint64_t length;
        int released;
        uint64_t stacked;
    };
    // Each stacked tile occupies one node, so a 3 MiB pool stacks three of five released tiles and
    // the last two are freed.
    const Row rows[] = {
        { "tiles up to the node count wait for reuse", uint64_t(3) << 20, 65536, 3, 3 },
        { "a tile released into a full pool is freed", uint64_t(3) << 20, 65536, 5, 3 },
        { "a pool without RAM keeps nothing", 0, 65536, 2, 0 },
        { "other lengths never enter the pool", uint64_t(3) << 20, 65535, 2, 0 },
        { "larger ones neither", uint64_t(3) << 20, 131072, 2, 0 },
    };
    for (const Row& row : rows) {
        SVTTileBufferPool pool(row.ramBytes);
        std::vector<SVTTileBuffer*> buffers;
        // All buffers are taken before the first release, so their addresses differ. The first
        // byte numbers them from 1.
        for (int i = 0; i < row.released; ++i) {
            buffers.push_back(pool.allocate(row.length));
            buffers.back()->data()[0] = uint8_t(i + 1);
        }
        // Release resets the entries of buffers, so the addresses to compare later need their own
        // copy.
        const std::vector<SVTTileBuffer*> addresses = buffers;
        for (SVTTileBuffer*& buffer : buffers)
            pool.release(buffer);
        EXPECT_EQ(pool.stackedCount(), row.stacked) << row.what;
        EXPECT_EQ(pool.freeNodeCountQuiescent(), pool.nodeCount() - row.stacked) << row.what;

        // Reuse is last in, first out, and a recycled tile keeps its bytes; once the stack is empty a new
        // block is allocated.
        for (uint64_t i = 0; i < row.stacked; ++i) {
            SVTTileBuffer* again = pool.allocate(row.length);
            EXPECT_EQ(again, addresses[row.stacked - 1 - i]) << row.what;
            EXPECT_EQ(again->data()[0], uint8_t(row.stacked - i)) << row.what;
            EXPECT_EQ(again->referenceCount.load(), 1) << row.what;
            buffers.push_back(again);
        }
        EXPECT_EQ(pool.stackedCount(), 0u) << row.what;
        // Only the length is checked, because the heap may hand out an address that was freed a
        // moment ago.
        SVTTileBuffer* fresh = pool.allocate(row.length);
        EXPECT_EQ(fresh->length, row.length);
        buffers.push_back(fresh);
        for (SVTTileBuffer*& buffer : buffers)
            pool.release(buffer);
    }
}

TEST(SVTTileBufferTest, AProcessWidePoolMadeOnFirstUse)
{
    SVTTileBufferPool& pool = initSVTTileBufferPool();
    EXPECT_EQ(&pool, &initSVTTileBufferPool());
    SVTTileBuffer* buffer = allocateTileBuffer(65536);
    // Read after the allocation, which may itself have taken a tile off the stack. If the pool is
    // already full, the release below frees the tile and the count stays as it was.
    const uint64_t before = pool.stackedCount();
    // Released from another thread, the last reference still lands in the same pool.
    std::thread([&buffer] { release(buffer); }).join();
    EXPECT_EQ(pool.stackedCount(), pool.nodeCount() > before ? before + 1 : before);
}

TEST(SVTTileBufferTest, EightThreadsLeaveEveryNodeBack)
{
    // Fewer nodes than buffers in flight, so the stack empties and fills over and over.
    SVTTileBufferPool pool(uint64_t(24) << 20);
    // Eight threads holding four tiles each make 32 in flight against 24 nodes.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, t] {
            std::vector<SVTTileBuffer*> held;
            for (int round = 0; round < 400; ++round) {
                for (int i = 0; i < 4; ++i) {
                    held.push_back(pool.allocate(65536));
                    // Each thread marks its tiles with its own number, so a tile shared with
                    // another thread would show a foreign number in its last byte.
                    held.back()->data()[0] = uint8_t(t);
                    held.back()->data()[65535] = uint8_t(t);
                }
                for (SVTTileBuffer* buffer : held) {
                    // A buffer is never handed to two holders at once.
                    EXPECT_EQ(buffer->referenceCount.load(), 1);
                    EXPECT_EQ(buffer->data()[65535], uint8_t(t));
                }
                for (SVTTileBuffer*& buffer : held)
                    pool.release(buffer);
                held.clear();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The free nodes can be counted only after the joins, when no thread is moving them. Every
    // node must then be either stacked or free.
    EXPECT_EQ(pool.stackedCount() + pool.freeNodeCountQuiescent(), pool.nodeCount());
    // After the last allocation of the run, four tiles are still to be released. Each is stacked
    // unless the pool already holds 24, so at least four remain.
    EXPECT_GE(pool.stackedCount(), 4u);
}

} // namespace
} // namespace Qvx::SVT
