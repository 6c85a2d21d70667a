/*
 * Checks a byte buffer with a chosen alignment and a memory copy that is split into pieces. The
 * buffer tests follow its storage through resizing, moving and assigning. The copy tests first
 * check how many pieces a length is cut into, then copy between two such buffers and compare every
 * byte as well as the bytes just outside the target.
 */
#include "utils/src/AlignedBuffer.h"

#include "utils/src/ParallelMemcpy.h"

#include <QThreadPool>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// An address is a multiple of 64 when its low six bits are zero.
bool aligned64(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 63) == 0;
}

TEST(AlignedBuffer, ResizeKeepsContentsOnlyForTheSameSize)
{
    Qvx::AlignedBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    buffer.resize(1000, 64);
    ASSERT_EQ(buffer.size(), 1000u);
    EXPECT_TRUE(aligned64(buffer.data()));
    std::memset(buffer.data(), 0x5A, 1000);
    const std::uint8_t* before = buffer.data();
    // The same size again must keep both the block and its bytes, so a pointer taken earlier stays
    // valid.
    buffer.resize(1000, 64);
    EXPECT_EQ(buffer.data(), before);
    EXPECT_EQ(buffer.data()[999], 0x5A);

    // A larger alignment than before: 256 means that the low eight bits of the address are zero.
    buffer.resize(4096, 256);
    EXPECT_EQ(buffer.size(), 4096u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) & 255, 0u);

    buffer.resize(0, 64);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(AlignedBuffer, MoveLeavesTheSourceEmptyAndAssignCopies)
{
    std::vector<std::uint8_t> bytes(12345);
    // The values wrap to 0 after 255, since each element is a single byte.
    std::iota(bytes.begin(), bytes.end(), 0);
    Qvx::AlignedBuffer a;
    a.assign(bytes.data(), bytes.size());
    ASSERT_EQ(a.size(), bytes.size());
    EXPECT_TRUE(aligned64(a.data()));
    EXPECT_EQ(std::memcmp(a.data(), bytes.data(), bytes.size()), 0);

    Qvx::AlignedBuffer b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.size(), bytes.size());
    Qvx::AlignedBuffer c;
    // Gives `c` a block of its own, so the move assignment has something to replace.
    c.resize(10, 64);
    c = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(std::memcmp(c.data(), bytes.data(), bytes.size()), 0);
}

TEST(ParallelMemcpy, PieceCounts)
{
    const std::size_t MiB = 1 << 20;
    // The length is divided by 16 MiB and rounded down: 200 MiB gives 12, which lies between 8
    // threads and twice that, so it becomes 8.
    const struct
    {
        std::size_t length;
        int threads;
        int pieces;
    } cases[] = {
        { 100, 8, 2 }, // at least two pieces
        { 32 * MiB, 8, 2 }, // one per 16 MiB
        { 200 * MiB, 8, 8 }, // 12 is just above the thread count: cut down to it
        { 144 * MiB, 8, 8 }, // 9 likewise
        { 256 * MiB, 8, 16 }, // twice the thread count or more stays
        { 256 * MiB, 1, 16 }, { 48 * MiB, 2, 2 }, // 3 pieces, 2 threads
    };
    for (const auto& c : cases)
        EXPECT_EQ(Qvx::parallelCopyPieceCount(c.length, c.threads), c.pieces) << c.length << " " << c.threads;
}

// Aligned (streaming) and unaligned (memcpy) pieces, with a tail that is not a multiple of 64 x pieces; the
// bytes around the destination range stay untouched.
TEST(ParallelMemcpy, CopiesEveryByteAlignedOrNot)
{
    const std::size_t length = 40 * (1 << 20) + 77;
    // The 64 spare bytes leave room to start reading at offset 3.
    std::vector<std::uint8_t> source(length + 64);
    std::uint32_t x = 12345;
    for (auto& b : source) {
        // Unsigned arithmetic wraps by definition, so the data is the same on every run. The top
        // byte is taken because the low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    for (const std::size_t offset : { std::size_t(0), std::size_t(3) }) {
        Qvx::AlignedBuffer src;
        src.assign(source.data(), source.size());
        Qvx::AlignedBuffer dst;
        // Leaves 64 guard bytes on each side of the range. The target at +64 stays aligned, so
        // only the source offset decides whether the two sides are both aligned.
        dst.resize(length + 128, 64);
        std::memset(dst.data(), 0xEE, dst.size());
        Qvx::parallelMemcpy(dst.data() + 64, src.data() + offset, length);
        EXPECT_EQ(std::memcmp(dst.data() + 64, source.data() + offset, length), 0) << offset;
        EXPECT_EQ(dst.data()[63], 0xEE);
        EXPECT_EQ(dst.data()[64 + length], 0xEE);
    }
    EXPECT_GE(QThreadPool::globalInstance()->maxThreadCount(), 1);
}

} // namespace
